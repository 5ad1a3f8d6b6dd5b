// "Restore-State": stops every instance, resets the numbering and replays a state file in restore mode.
#pragma once

#include "monitor/command_table.h"
#include "runtime/symbols.h"

#include <cstdio>

// What the replay of one state file noticed: its lines that could not be applied.
struct xStateRestore {
    int failedLines;
};
extern xStateRestore StateRestore;
void ResetStateRestore();

// An "xSet" line of the state file named something that does not exist or could not be read; the count
// is reported when the file is done, since nothing is printed while it runs.
void NoteRestoreFailure();

// "Restore-State" file name.
xCommandOutcome CmdRestoreState(const xCommandNode* command, const char* word);

// Stops every live instance of the processes below node (processes first, then each child's subtree) and
// resets their numbering to 1. Nothing is stopped when any of them is inside a transition or a procedure
// call: the state could not be restored into a mixed system, so it is left whole. 1 when they stopped.
int StopAllInstances(xSymbolNode* node);
// 1 when no process node at or below node has a live instance.
int AreAllInstancesStopped(xSymbolNode* node);

// 1 when the last line of the file that is not blank is "xSet RestoreDone": a file cut short would
// leave the system half restored. The file is read from its start and left at its start.
int EndsWithRestoreDone(std::FILE* file);

// Makes "xSet" work while a state file is replayed; the monitor's install calls it once.
void InstallStateRestore();

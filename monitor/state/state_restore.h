// "Restore-State": stops every instance, resets the numbering and replays a state file in restore mode.
#pragma once

#include "monitor/commands/command_handler.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

#include <cstdio>
#include <string>
#include <vector>

void ResetStateRestore();

// A line of the state file named something that does not exist or could not be read; the line is named
// when the file is done, since nothing is printed while it runs.
void NoteRestoreFailure();
// The same for a line read earlier, whose fault shows only now; 0 names the line being run.
void NoteRestoreFailureAt(int line);
// The line of the state file being run; 0 when none is.
int CurrentStateFileLine();
// "State restored, but %d line(s) of the state file could not be applied\n" and each failed line.
void PrintRestoreFailures();
// The end of a restore ("xSet RestoreDone"): the references read are freed, instances left with nothing to consume
// leave the ready queue, restore mode ends, and the failed lines are reported.
void FinishRestore();
// A restore whose file was closed before its last line ran (a Return typed while it ran) ends as its last line
// would have ended it, with its report: restore mode never ends unnoticed. Nothing when no restore was cut short.
void FinishRestoreCutShort();

// While the state file is replayed, a command of its line runs here: only the commands the writer writes are
// run; any other is refused, and a command that fails counts with its line.
bool IsReplayingStateFile();
void RunStateFileCommand(xCommandHandler handler, const xCommandNode* command, const char* word);

// Whether one of the file's "xSet ReadyQ" lines names the instance: the file's own word on whether it had a
// signal to consume, read before its line runs.
bool IsQueuedByStateFile(const xProcessInstance* instance);

// "Restore-State" file name.
xCommandOutcome CmdRestoreState(const xCommandNode* command, const char* word);

// Stops every live instance of the processes below node (processes first, then each child's subtree) and
// resets their numbering to 1. Nothing is stopped when any of them is inside a transition or a procedure
// call: the state could not be restored into a mixed system, so it is left whole. 1 when they stopped.
int StopAllInstances(xSymbolNode* node);
// True when no process node at or below node has a live instance.
bool AreAllInstancesStopped(xSymbolNode* node);

// A line of a state file ends at its line feed, and every carriage return, blank and tab before it belongs to its
// end, whatever converted the file's line ends (CR LF, CR CR LF, a stray CR, a last line without one): the check of
// the file's end reads its last line so, and the replay gets every line so.

// What the check of a state file's end found: complete when its last line that is not blank is
// "xSet RestoreDone", as a file cut short would leave the system half restored. A file that holds a NUL byte,
// or that goes on past the largest state file (a device, an endless pipe), is no state file: the check stops
// there instead of reading for ever.
enum class xStateFileEnd { Complete, Incomplete, NotText, TooLarge, Unreadable };
constexpr long kMaxStateFileBytes = 256L << 20;
// Reads the whole file once, from where it stands, into text, and checks its end as above. A pending
// termination signal is taken at every block, so a long file without line ends never holds it back.
xStateFileEnd ReadStateFile(std::FILE* file, std::string* text);

// The trace-level commands: setting and resetting the textual, GR and MSC levels of the defaults, systems, blocks, processes and instances.
#pragma once

#include "monitor/commands/command_handler.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

#include <cstdint>

// Which of the three levels a command or listing works on.
enum class xLevelKind {
    Textual,
    Gr,
    Msc,
};

// Where a level of each kind of holder lives: the program-wide default, a system, block or process node
// (null for a node of any other kind), a process instance.
std::int32_t* DefaultLevelOf(xLevelKind kind);
std::int32_t* UnitLevelOf(xSymbolNode* node, xLevelKind kind);
std::int32_t* InstanceLevelOf(xProcessInstance* instance, xLevelKind kind);

// True when no textual or GR level above 0 is set at or below the node (the root: the defaults too).
bool IsAllTraceOff(xSymbolNode* node);
// True when no GR level above 0 is set at or below the node (the root: the default too).
bool IsAllGrTraceOff(xSymbolNode* node);
// True when the textual default or a system, block, process or instance holds the textual level 1.
bool HasTextualLevelOne();

// "Set-Trace", "Reset-Trace", "Set-GR-Trace", "Reset-GR-Trace", "Set-MSC-Trace", "Reset-MSC-Trace": the
// command's code says which. Syntax: command [unit] [value], the value for the Set commands only.
xCommandOutcome CmdSetOrResetTrace(const xCommandNode* command, const char* word);

// The MSC symbol level that a starting MSC log asks for after "MSC symbols : ": 1 when 0, 1 or 2 was read
// and stored, 0 after "Illegal value\n" (the log then does not start).
int AskMscSymbolLevel();

// Listings of what the simulation holds: trace levels, the ready queue, active instances and the timer queue.
#pragma once

#include "monitor/commands/command_handler.h"
#include "monitor/commands/trace_commands.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

// The levels of one kind set in the node's subtree; from the root, the default first. All levels of one
// parent's children come before those of the grandchildren.
void ListTraceLevels(xLevelKind kind, xSymbolNode* node);

// The column header of instance rows.
void PrintQueueHeader();
// The entries of the instance's input port that are not start-up signals.
int CountInputPortSignals(xProcessInstance* instance);
// One instance: PId, state ("*" while in a transition or a procedure), signals waiting, signal to consume;
// continuation lines (path, service, procedure) begin with the prefix.
void PrintInstanceRow(xProcessInstance* instance, const char* prefix);
// A row for every active instance of every process below the node, parents' processes first.
void ListAllInstances(xSymbolNode* node);

// "List-Trace-Values", "List-GR-Trace-Values", "List-MSC-Trace-Values".
xCommandOutcome CmdListTraceValues(const xCommandNode* command, const char* word);
xCommandOutcome CmdListGrTraceValues(const xCommandNode* command, const char* word);
xCommandOutcome CmdListMscTraceValues(const xCommandNode* command, const char* word);
// "List-Ready-Queue", "List-Process" [process], "List-Timer".
xCommandOutcome CmdListReadyQueue(const xCommandNode* command, const char* word);
xCommandOutcome CmdListProcess(const xCommandNode* command, const char* word);
xCommandOutcome CmdListTimer(const xCommandNode* command, const char* word);

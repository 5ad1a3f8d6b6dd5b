// "Save-State": the whole dynamic state of the simulation written as a command file that "Restore-State" replays.
#pragma once

#include "monitor/commands/command_handler.h"
#include "runtime/host/text_buffer.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

#include <cstdio>

// Closes nothing: a save always ends with its file closed. Frees the value buffer.
void ResetStateFileWriter();

// "Save-State" file name: the file is written in the order the restore reads it.
xCommandOutcome CmdSaveState(const xCommandNode* command, const char* word);

// The writer's lines; each walks the tree below node: its processes first, then each child's subtree.
void WriteCreateCommands(xSymbolNode* node);
void WriteInstanceStates(xSymbolNode* node);
void WriteStopCommands(xSymbolNode* node);

// True when the process or a type in its superType chain has a formal parameter.
bool HasFormalParameters(const xProcessNode* process);

// True for a formal parameter passed as Own: it keeps the address of its data right after its value.
bool IsOwnParameter(const xVariableNode* variable);

// Visits the processes below node in file order: the node's own process children, then each child's subtree.
template <typename Visit>
void ForEachProcessBelow(xSymbolNode* node, Visit visit)
{
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        if (child->kind == xProcessEC) visit(NodeAs<xProcessNode>(child));
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        ForEachProcessBelow(child, visit);
}

// The pieces of a line, into the state file.
void WriteStateText(const char* text);
void WriteStateFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteStateValue(void* value, const xSortDescriptor* sort);
// " (" the parameters ")" of a signal or timer record; nothing when its signal has no parameters.
void WriteParameterList(xSignalRecord* signal);
// A signal's or timer's name as the restore can look it up again: with its path where the name alone is not unique.
void WriteSignalName(xSymbolNode* signal);
// " %s %s\n": the record's receiver and sender.
void WriteReceiverAndSender(const xSignalRecord* signal);

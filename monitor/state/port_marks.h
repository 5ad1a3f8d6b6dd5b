// The marks the state file writer puts before an instance's port entries, read back from the raw lines: the
// lexer passes over them as comments, yet they tell which entry the instance was to consume, or that it was none.
#pragma once

#include "runtime/kernel/instances.h"

#include <unordered_map>

// A line of the state file that may append a marked entry to the scope instance's port.
struct xMarkedPortLine {
    xProcessInstance* instance;  // null when the line carries no mark
    xSignalRecord* lastBefore;   // the last entry of its port before the line ran
    bool chosen;                 // marked as the signal to consume
};

// Reads the mark at the start of the raw line of an "Output-Internal" or "Output-None" command.
xMarkedPortLine ReadPortMark(const char* line, const char* command);
// Keeps the mark for the entry the line appended, once it ran; the marks of an earlier instance are forgotten.
void KeepPortMark(const xMarkedPortLine& line);
// An entry that leaves its port for good takes its mark with it: its record may be given out again.
void ForgetPortMark(const xSignalRecord* entry);
// The marks of the instance's port entries, entry by entry (true: the signal to consume); empty when its block
// held none. The marks are spent: they witness the one line of the block that chooses, and a line added after it
// stands on its own.
std::unordered_map<const void*, bool> SpendPortMarks(const xProcessInstance* instance);

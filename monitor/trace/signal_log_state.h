// The signal logs' state: the defined logs with their filters and files.
#pragma once

#include "runtime/host/text_buffer.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

#include <cstdio>

// The longest file name a log keeps; a longer name is kept cut to this length.
constexpr int kSignalLogNameLength = 255;

// One defined log.
struct xSignalLog {
    xSymbolNode* unit;            // system, block, process, channel or signal route; null: instance only
    xProcessInstance* pidFilter;  // compared by its current Self, so the log follows the record
    char fileName[kSignalLogNameLength + 1];
    std::FILE* file;  // stdout for the console
    xSignalLog* next;
};

struct xSignalLogState {
    xSignalLog* first;      // in definition order; a log's number is its position from 1
    xTextBuffer valueText;  // one parameter value at a time; null until the first is written
};

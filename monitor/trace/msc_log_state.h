// The MSC log's state: the batch file, the serials, the parameter limit and the line being built.
#pragma once

#include "runtime/host/monitor_settings.h"
#include "runtime/host/text_buffer.h"

#include <cstdint>
#include <cstdio>

// The parameter-length limit has not been read from the environment yet.
constexpr int kMaxParamNotRead = 737;
constexpr int kMscSymbolsBasic = 0;
constexpr int kMscSymbolsStates = 1;
constexpr int kMscSymbolsActions = 2;
constexpr int kMscBlockTrace = 3;

struct xMscLogState {
    int active;       // 1 while a log runs
    int interactive;  // the log is drawn in an MSC editor, not written to batchFile
    std::FILE* batchFile;
    char batchFileName[kLogNameSize];
    int symbolLevel;     // 0 basic MSC, 1 with conditions, 2 with actions
    int traceChannels;   // environment ends are named after the channel the signal travels
    int instanceSerial;  // last serial given to an MSC instance
    int eventSerial;     // last serial given to a signal or timer event
    int startMark;       // eventSerial when the current log started
    int voidInstance;    // serial of the current log's Void instance, 0 while none was drawn
    int envHeadDrawn;    // the environment's one lifeline in the current log has its head
    int explicitReset;   // the kernel performs an SDL RESET: no implicit-reset status
    int maxParamState;   // kMaxParamNotRead, 0 no limit, 1 limit in maxParamLength
    std::uint32_t maxParamLength;
    // Each line is built here, from lineStart on. A batch log written to a file gathers its finished lines
    // in front of it, up to pendingEnd, and writes them in large blocks.
    xTextBuffer line;
    std::uint32_t lineStart;
    std::uint32_t pendingEnd;
    int writeFailed;  // the batch file reported a write error (said once per log)
};

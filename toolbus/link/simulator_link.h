// The simulator as a client of the broker: its link state, start-up from the command line, and stop.
#pragma once

#include <cstddef>
#include <cstdint>

// One message put aside while the simulator waited for a reply; handled at a later poll.
struct xDeferredMessage {
    std::int32_t sender;
    std::int32_t messageId;
    char* text;  // owned, NUL-terminated; null when the message had no data
    std::int32_t length;
    xDeferredMessage* next;
};

struct xToolBusState {
    // Cleared at every start-up.
    int connected;
    std::int32_t ownClientId;
    int startedByBroker;      // "-velo": losing the broker or the user interface ends the program
    int testToolHandling;     // signals and time go to QUIM
    std::int32_t quimClient;  // 0 until found
    int environmentHandling;
    std::int32_t environmentUIClient;
    std::int32_t uiClient;  // the simulator user interface; 0 = none
    std::int32_t mscEditorClient;
    std::int32_t mscDiagramId;
    int goodbyeSaid;  // the leave notice has been sent: a signal then sends only the client's leave, if it is owed

    // Kept across start-ups.
    std::int32_t sdlEditorClient;
    std::int32_t coverageViewerClient;
    std::int32_t nestedWaitClient;  // QUIM's id while a monitor runs nested in the scheduling wait
    int nestedReplyPresent;
    char* nestedReplyText;  // owned
    std::int32_t nestedReplyLength;
    std::int32_t lastCommandSource;  // receives the captured output of a command that came in a request
    int uiSilent;                    // the UI let an output wait run out: outputs go unanswered until it speaks
    int replyWaitMs;                 // bound of every wait for a reply
    xDeferredMessage* deferredHead;
    xDeferredMessage* deferredTail;
    int deferredCount;
    std::size_t deferredBytes;
    int messagesTurnedAway;  // refused or dropped over the deferred queue's bounds, not yet told
    int quimBehindTold;      // QUIM's time before Now was refused and told; cleared when one is taken
    int busWatched;          // the channel announces its frames: the passes poll only when one came
};

extern xToolBusState ToolBus;

constexpr std::int32_t kSimulatorToolType = 26000;
constexpr int kDefaultReplyWaitMs = 20000;  // a broker starting a tool may take a while

// Every change of ToolBus.connected goes through here: the kernel's main loop skips the poll of a bus that
// is connected to no broker, and of a connected one that has announced nothing since the last poll.
void SetBusConnected(int connected);
// The main loop polls at every pass, whatever arrives: QUIM's time is exchanged at every pass, and a channel
// that announces nothing must be asked.
bool IsPollWantedAtEveryPass();
// Signals and time go to QUIM, or no longer do.
void SetTestToolHandling(int on);

// Zeroes the fields that every start-up clears.
void ClearToolBusConnectionFlags();
// Everything back to program start: the deferred messages and the nested reply are freed.
void ResetToolBusState();

// Handles the command line: no argument connects (else runs stand-alone), "-nozyt" runs stand-alone,
// "-version" prints the version and ends, "-velo [ui-id]" connects as started by the broker. Ends the
// program on any other argument or when "-velo" cannot connect.
void StartToolBus(int argc, char** argv);
// Leaves the bus in order: the editor is let go, the coverage viewer stopped, the leave broadcast.
void StopToolBus();

// The environment is handled over the bus: its signals go to the environment tool or to QUIM.
bool IsEnvironmentOnBus();
bool IsUserInterfaceAttached();

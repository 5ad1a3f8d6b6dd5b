// Fuzz target: bus frames read from a socket pair by the started program, as if from the broker, and handed
// to its message handler (command lines, information requests, stops, signals from the environment).
// The input is the byte stream the broker's side writes; then that side stops writing. After the run the
// kernel's queues must still hang together.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "toolbus/link/simulator_link.h"
#include "toolbus/support/bus_memory.h"
#include "toolbus/transport/socket_transport.h"
#include "toolbus/transport/velo_connection.h"

namespace {

constexpr int kPasses = 50;
constexpr std::int32_t kOwnClient = 7;
constexpr std::int32_t kUserInterfaceClient = 5;  // the seeds' command lines come from it
constexpr std::uint32_t kSendBufferSize = 1024;

// The state a completed handshake leaves, on one end of the pair; the other end is answered.
int ConnectThroughPair()
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
    veloConnection.transport = &socketTransport;
    veloConnection.socketMode = true;
    veloConnection.routeThroughBroker = true;
    veloConnection.socket = xSocket(ends[0]);
    veloConnection.ownClientId = kOwnClient;
    veloConnection.ownToolType = kSimulatorToolType;
    veloConnection.sendBuffer = NewSizedBuffer(kSendBufferSize);
    veloConnection.limits.midFrameMs = 0;
    veloConnection.limits.sendStallMs = 0;
    veloConnection.limits.leavePauseMs = 0;
    veloConnection.connected = true;
    ToolBus.ownClientId = kOwnClient;
    ToolBus.uiClient = kUserInterfaceClient;
    ToolBus.replyWaitMs = 0;
    SetBusConnected(1);
    return ends[1];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TakeBackProgramEnd();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnterEmptyScratchDirectory();
    StartWholeProgram();
    const int broker = ConnectThroughPair();
    // The inputs stay below the pair's buffer, so that the write never waits.
    if (size > 0 && write(broker, data, size) != static_cast<ssize_t>(size)) std::abort();
    shutdown(broker, SHUT_WR);
    TypeStandardInput(data, 0);
    RunPasses(kPasses);
    CheckKernelQueues();
    StopWholeProgram();
    close(broker);
    return 0;
}

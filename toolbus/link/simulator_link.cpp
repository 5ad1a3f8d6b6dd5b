// The simulator's bus link state, its start-up from the command line and its leave from the bus.
#include "toolbus/link/simulator_link.h"

#include <cstdio>
#include <cstring>

#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/kernel_traps.h"
#include "runtime/kernel/scheduler.h"
#include "toolbus/link/bus_readiness.h"
#include "toolbus/link/link_dispatch.h"
#include "toolbus/link/link_message_ids.h"
#include "toolbus/link/link_partners.h"
#include "toolbus/link/link_requests.h"
#include "toolbus/link/tool_requests.h"
#include "toolbus/transport/velo_client.h"

xToolBusState ToolBus = [] {
    xToolBusState initial{};
    initial.replyWaitMs = kDefaultReplyWaitMs;
    return initial;
}();

namespace {

// Ending on a termination signal: the broker, and the interface that started the simulator, learn of it as at
// "Exit" (the leave notice, then the client's leave), and no window entry of ours is left behind; only the broker's
// room for the two is waited for, briefly, and the tools that "Exit" stops are left alone. What "Exit" has sent of
// its goodbye is not said again: a second client's leave could drop a newcomer that the broker has given our
// client id meanwhile. In the handshake the client window exists already, while the broker has not answered: it
// goes, and nothing is sent.
void SayGoodbyeAtTermination()
{
    const bool goodbyeOwed = ToolBus.connected && !ToolBus.goodbyeSaid;
    ToolBus.connected = 0;
    ToolBus.goodbyeSaid = 1;
    LeaveVelomuxAtOnce(goodbyeOwed ? kLeaveNotice : 0);
}

// Joins the broker as the simulator; 1 when connected.
bool ConnectAsSimulator(const char* programPath)
{
    xHooks.SayFarewellAtTermination = SayGoodbyeAtTermination;
    const int clientId = ConnectToVelomux(kSimulatorToolType, programPath, nullptr);
    if (clientId == -1) return false;
    ToolBus.ownClientId = clientId;
    SetBusConnected(1);
    return true;
}

// The user interface's client id after "-velo": the number the text begins with.
bool ReadClientId(const char* text, std::int32_t* id)
{
    int value = 0;
    if (std::sscanf(text, "%d", &value) != 1) return false;
    *id = value;
    return true;
}

// A user interface that is not on the bus never sends a command, nor answers the output sent to it: the
// simulator would wait for it while the keyboard went unread.
void ForgetAbsentUserInterface()
{
    const std::int32_t ui = ToolBus.uiClient;
    if (ui == 0 || GetToolOfClient(ui) != 0) return;
    ToolBus.uiClient = 0;
    PrintFormatted("User interface %d is not on the Velomux: commands are read from the keyboard.\n", ui);
}

void StartAsStartedByBroker(int argc, char** argv)
{
    if (!ConnectAsSimulator(argv[0])) {
        PrintText("No connection with the Velomux. Aborting ...\n");
        ExitSimulator();
    }
    ToolBus.startedByBroker = 1;
    if (argc < 3) return;
    if (!ReadClientId(argv[2], &ToolBus.uiClient)) {
        PrintText("Incorrect parameters when started using velomux.\n");
        ExitSimulator();
    }
    ForgetAbsentUserInterface();
}

}  // namespace

void SetBusConnected(int connected)
{
    ToolBus.connected = connected;
    // A dropped channel sends no readiness notice: the loss itself raises the flag, so that the next pass polls
    // and the link's loss handling runs there.
    SetVeloLossNotice(RaiseBusReadable);
    // Our poll returns at once, and our environment test answers 0, while no broker is connected: the kernel then
    // leaves both uncalled.
    SetTrap(xTrapBus, connected != 0);
    ToolBus.busWatched = connected != 0 && WatchBusReadable(VeloReadableDescriptor()) ? 1 : 0;
    // The first pass on the bus reads what came before the watch.
    SetTrap(xTrapBusReadable, connected != 0);
}

bool IsPollWantedAtEveryPass() { return ToolBus.connected && (ToolBus.testToolHandling || !ToolBus.busWatched); }

void SetTestToolHandling(int on)
{
    ToolBus.testToolHandling = on;
    if (IsPollWantedAtEveryPass()) RaiseBusReadable();
}

void ClearToolBusConnectionFlags()
{
    SetBusConnected(0);
    ToolBus.ownClientId = 0;
    ToolBus.startedByBroker = 0;
    ToolBus.testToolHandling = 0;
    ToolBus.quimClient = 0;
    ToolBus.environmentHandling = 0;
    ToolBus.environmentUIClient = 0;
    ToolBus.uiClient = 0;
    ToolBus.mscEditorClient = 0;
    ToolBus.mscDiagramId = 0;
    ToolBus.goodbyeSaid = 0;
}

void ResetToolBusState()
{
    DropDeferredMessages();
    FreeAndClear(ToolBus.nestedReplyText);
    ToolBus = xToolBusState{};
    ToolBus.replyWaitMs = kDefaultReplyWaitMs;
    SetBusConnected(0);
}

void StartToolBus(int argc, char** argv)
{
    ClearToolBusConnectionFlags();
    const char* programPath = argc > 0 ? argv[0] : nullptr;
    if (argc < 2) {
        if (ConnectAsSimulator(programPath))
            PrintText("Connected with the Velomux.\n");
        else
            PrintText("No connection with the Velomux. Running stand-alone.\n");
        return;
    }
    const char* option = argv[1];
    if (std::strcmp(option, "-version") == 0) {
        PrintText("SDL Simulator library, version 6.0.0\n");
        ExitImmediately();
    }
    if (std::strcmp(option, "-nozyt") == 0) {
        PrintText("Running stand alone.\n");
        return;
    }
    if (std::strcmp(option, "-velo") == 0) {
        StartAsStartedByBroker(argc, argv);
        return;
    }
    PrintText("Incorrect program parameters. Aborting ...\n");
    ExitSimulator();
}

void StopToolBus()
{
    if (!ToolBus.connected) return;
    LinkPartners.disconnectEditor(1);
    if (ToolBus.coverageViewerClient != 0) StopTool(ToolBus.coverageViewerClient);
    // Said once sent: a signal while the notice waits for room at the broker says the whole goodbye.
    BroadcastBusMessage(kLeaveNotice, nullptr);
    ToolBus.goodbyeSaid = 1;
    DisconnectFromVelomux();
    SetBusConnected(0);
}

bool IsEnvironmentOnBus() { return ToolBus.connected && (ToolBus.environmentHandling || ToolBus.testToolHandling); }

bool IsUserInterfaceAttached() { return ToolBus.connected && ToolBus.uiClient != 0; }

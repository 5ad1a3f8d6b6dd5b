// Commands of the command loop itself: "Exit", "Quit" and "@".
#include "monitor/commands/loop_commands.h"

#include "monitor/commands/bus_links.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/prompts.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/name_match.h"

// Only the full word skips the question. For example, "Ex" for "Exit" asks, and a "no" answer
// keeps the loop running.
xCommandOutcome CmdExit(const xCommandNode* command, const char* word)
{
    if (MatchName(word, command->head.name) != xNameMatch::Full && !AskYesNo("Do you really want to exit program : "))
        return xCommandOutcome::Stay;
    PrintText("Simulation terminated\n");
    // An attached user interface is told the command finished before the program ends.
    if (xHooks.IsUserInterfaceAttached()) MonitorBusLinks.sendCommandDone();
    ExitSimulator();
}

xCommandOutcome CmdToggleKeyboardPolling(const xCommandNode*, const char*)
{
    // A reference, so the toggle changes the step state itself.
    std::int32_t& polling = StepState().keyboardPolling;
    polling = !polling;
    PrintText(polling ? "Keyboard polling is now on\n" : "Keyboard polling is now off\n");
    return xCommandOutcome::Stay;
}

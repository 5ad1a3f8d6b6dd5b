// Commands of the command loop itself: "Exit", "Quit" and "@".
#include "monitor/loop_commands.h"

#include "monitor/bus_links.h"
#include "monitor/prompts.h"
#include "monitor/step_state.h"
#include "runtime/kernel_hooks.h"
#include "runtime/name_match.h"
#include "runtime/output_sink.h"
#include "runtime/scheduler.h"

xCommandOutcome CmdExit(const xCommandNode* command, const char* word)
{
    if (MatchName(word, command->head.name) != xNameMatch::Full &&
        !AskYesNo("Do you really want to exit program : "))
        return xCommandOutcome::Stay;
    PrintText("Simulation terminated\n");
    if (xHooks.IsUserInterfaceAttached()) MonitorBusLinks.sendCommandDone();
    ExitSimulator();
}

xCommandOutcome CmdToggleKeyboardPolling(const xCommandNode*, const char*)
{
    std::int32_t& polling = StepState().keyboardPolling;
    polling = !polling;
    PrintText(polling ? "Keyboard polling is now on\n" : "Keyboard polling is now off\n");
    return xCommandOutcome::Stay;
}

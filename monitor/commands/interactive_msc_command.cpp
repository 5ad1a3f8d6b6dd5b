// "Start-Interactive-MSC-Log": the MSC log drawn in an MSC editor over the tool bus.
#include "monitor/commands/interactive_msc_command.h"

#include "monitor/commands/trace_commands.h"
#include "monitor/control/kernel_trap_settings.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/msc_log.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"

// The default table's start call reports failure, so without a replacement table the command
// prints its start message but never activates a log.
xInteractiveMscLinks InteractiveMscLinks = {+[] { return 0; }};

void ResetInteractiveMscLinks()
{
    // Puts back the same stand-alone table that the global begins with.
    InteractiveMscLinks = {+[] { return 0; }};
}

xCommandOutcome CmdStartInteractiveMscLog(const xCommandNode*, const char*)
{
    // A log that already runs is not started again: the editor is asked once more, and its result
    // does not matter here.
    if (xMonitor.mscLog.active) {
        PrintText("MSC-Log already started\n");
        InteractiveMscLinks.startMscEditorTrace();
        return xCommandOutcome::Stay;
    }
    if (!xHooks.IsBusConnected()) {
        PrintText("No connection with the Velomux\n");
        return xCommandOutcome::Stay;
    }
    // The log starts only after a symbol level is settled.
    if (!AskMscSymbolLevel()) return xCommandOutcome::Stay;
    PrintText("Starting MSC...\n");
    // Both flags are set only after the editor reports success, and before the trap update and the
    // log start.
    if (!InteractiveMscLinks.startMscEditorTrace()) return xCommandOutcome::Stay;
    xMonitor.mscLog.interactive = 1;
    xMonitor.mscLog.active = 1;
    UpdateKernelTraps();
    StartMscLog();
    return xCommandOutcome::Stay;
}

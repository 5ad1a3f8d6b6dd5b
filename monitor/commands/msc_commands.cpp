// The MSC log commands: starting a batch log, stopping and listing it, channel naming, and the MSC trace guard.
#include "monitor/commands/msc_commands.h"

#include "monitor/commands/log_commands.h"
#include "monitor/commands/trace_commands.h"
#include "monitor/control/kernel_trap_settings.h"
#include "monitor/lookup/choice_prompts.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/trace/msc_log.h"
#include "runtime/host/output_sink.h"

namespace {

// Shared by the channel command and the trace guard. Both refuse while a log runs, since the
// chart's instances are fixed then.
constexpr const char* kRefused = "Cannot change MSC trace when MSC-Log started\n";

}  // namespace

xCommandOutcome CmdStartBatchMscLog(const xCommandNode*, const char*)
{
    if (xMonitor.mscLog.active) {
        PrintText("MSC-Log already started\n");
        return xCommandOutcome::Stay;
    }
    // The symbol level is asked before the file. Cancelling either one returns with the log still
    // off and nothing opened.
    if (!AskMscSymbolLevel()) return xCommandOutcome::Stay;
    char name[kTokenTextSize];
    if (!OpenPromptedFile(&xMonitor.mscLog.batchFile, 0, name, "mpr")) return xCommandOutcome::Stay;
    PrintFormatted("Batch-MSC-Log started on file %s\n", name);
    // Kept for List-MSC-Log. A name too long for the field leaves it empty.
    RememberFileName(xMonitor.mscLog.batchFileName, name);
    xMonitor.mscLog.interactive = 0;
    xMonitor.mscLog.active = 1;
    // Called after the active flag is set, so it sees the log as running.
    UpdateKernelTraps();
    StartMscLog();
    FlushMscLog();
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdStopMscLog(const xCommandNode*, const char*)
{
    if (!xMonitor.mscLog.active) {
        PrintText("No MSC-Log started\n");
        return xCommandOutcome::Stay;
    }
    // An interactive log only drops its mode; a batch log has a file to close.
    if (xMonitor.mscLog.interactive)
        xMonitor.mscLog.interactive = 0;
    else
        CloseMscLog();
    xMonitor.mscLog.active = 0;
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdListMscLog(const xCommandNode*, const char*)
{
    if (!xMonitor.mscLog.active)
        PrintText("No MSC-Log started\n");
    else if (xMonitor.mscLog.interactive)
        PrintText("Interactive-MSC-Log started\n");
    else
        PrintFormatted("Batch-MSC-Log on file %s\n", xMonitor.mscLog.batchFileName);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdDefineMscTraceChannels(const xCommandNode*, const char*)
{
    if (xMonitor.mscLog.active) {
        PrintText(kRefused);
        return xCommandOutcome::Stay;
    }
    // 1 is on and 2 is off; any other answer changes nothing and prints the current setting.
    switch (AskOnOff("MSC trace channels (on/off) : ", "On", "Off")) {
    case 1:
        PrintText("MSC trace channels on.\n");
        SetMscTraceChannels(1);
        break;
    case 2:
        PrintText("MSC trace channels off.\n");
        SetMscTraceChannels(0);
        break;
    default:
        PrintFormatted("MSC trace channels not changed (%s).\n", GetMscTraceChannels() ? "On" : "Off");
        break;
    }
    return xCommandOutcome::Stay;
}

// The refusal comes before the shared set/reset code, so no trace level changes while a log runs.
xCommandOutcome CmdSetOrResetMscTrace(const xCommandNode* command, const char* word)
{
    if (xMonitor.mscLog.active) {
        PrintText(kRefused);
        return xCommandOutcome::Stay;
    }
    return CmdSetOrResetTrace(command, word);
}

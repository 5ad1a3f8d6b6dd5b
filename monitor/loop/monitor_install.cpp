// Installing the monitor into the kernel's outward calls.
#include "monitor/loop/monitor_install.h"

#include "monitor/commands/log_commands.h"
#include "monitor/commands/scope_commands.h"
#include "monitor/control/breakpoints.h"
#include "monitor/control/decision_prompts.h"
#include "monitor/control/delays.h"
#include "monitor/control/run_control.h"
#include "monitor/lookup/instance_readers.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/loop/command_loop.h"
#include "monitor/state/state_restore.h"
#include "monitor/state/xset_command.h"
#include "monitor/trace/msc_log.h"
#include "monitor/trace/signal_log.h"
#include "runtime/kernel/kernel_hooks.h"

// Sets the monitor's own two entry hooks, then has each monitor part fill its own hooks with one
// call per part, and sets the settings-reset hook last. Every assignment goes into the single
// xHooks table, so where two of these calls set the same hook, the later call wins.
void InstallMonitor()
{
    xHooks.InitMonitor = InitMonitor;
    xHooks.RunMonitor = RunMonitor;
    InstallRunControl();
    InstallBreakpoints();
    InstallScopeLinks();
    InstallInstanceReaders();
    InstallDelays();
    InstallMscLog();
    InstallMonitorLogs();
    InstallStateRestore();
    InstallSignalLog();
    InstallDecisionPrompts();
    xHooks.ResetOwnedMonitorSettings = ResetMonitorOwnedSettings;
}

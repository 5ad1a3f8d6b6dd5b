// Installing the monitor into the kernel's outward calls.
#include "monitor/monitor_install.h"

#include "monitor/breakpoints.h"
#include "monitor/command_loop.h"
#include "monitor/decision_prompts.h"
#include "monitor/delays.h"
#include "monitor/instance_readers.h"
#include "monitor/log_commands.h"
#include "monitor/msc_log.h"
#include "monitor/run_control.h"
#include "monitor/scope_commands.h"
#include "monitor/state_restore.h"
#include "monitor/signal_log.h"
#include "monitor/step_state.h"
#include "runtime/kernel_hooks.h"
#include "runtime/monitor_settings.h"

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
    ResetOwnedMonitorSettings = ResetMonitorOwnedSettings;
}

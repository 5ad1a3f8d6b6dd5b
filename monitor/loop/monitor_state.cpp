// The one reset of the monitor: every record it keeps back to its start-up value.
#include "monitor/monitor_state.h"

#include "monitor/breakpoints.h"
#include "monitor/bus_links.h"
#include "monitor/coverage.h"
#include "monitor/delays.h"
#include "monitor/diagram_reference.h"
#include "monitor/external_synonyms.h"
#include "monitor/help_commands.h"
#include "monitor/interactive_msc_command.h"
#include "monitor/log_commands.h"
#include "monitor/monitor_scope.h"
#include "monitor/msc_log.h"
#include "monitor/qualified_names.h"
#include "monitor/run_control.h"
#include "monitor/signal_log.h"
#include "monitor/state_file.h"
#include "monitor/state_restore.h"
#include "monitor/step_state.h"
#include "monitor/symbol_hooks.h"
#include "monitor/tool_commands.h"
#include "monitor/trace.h"
#include "monitor/trace_line.h"
#include "monitor/trace_settings.h"
#include "monitor/trace_texts.h"
#include "monitor/user_interrupt.h"

void ResetMonitorState()
{
    ResetMonitorGlobals();
    ResetMonitorBusLinks();
    ResetMonitorScope();
    ResetBreakpoints();
    ResetBreakpointLinks();
    ResetCoverageState();
    ResetCoverageLinks();
    ResetDelays();
    ResetDiagramReferenceLinks();
    ResetExternalSynonyms();
    ResetHelpLinks();
    ResetInteractiveMscLinks();
    ResetMonitorLogs();
    ResetMscLogState();
    ResetMscLogLinks();
    ResetQualifiedNames();
    ResetRunControlLinks();
    ResetSignalLogs();
    ResetStateFileWriter();
    ResetStateRestore();
    ResetSymbolHookLinks();
    ResetToolCommandLinks();
    ResetTraceLinks();
    ResetTraceLine();
    ResetTraceSettings();
    ResetTraceTexts();
    KeyboardKind = xKeyboardKind{};
}

// The one reset of the monitor: every record it keeps back to its start-up value.
#include "monitor/loop/monitor_state.h"

#include "monitor/commands/bus_links.h"
#include "monitor/commands/help_commands.h"
#include "monitor/commands/interactive_msc_command.h"
#include "monitor/commands/log_commands.h"
#include "monitor/commands/tool_commands.h"
#include "monitor/control/breakpoints.h"
#include "monitor/control/delays.h"
#include "monitor/control/run_control.h"
#include "monitor/control/symbol_hooks.h"
#include "monitor/control/user_interrupt.h"
#include "monitor/lookup/diagram_reference.h"
#include "monitor/lookup/external_synonyms.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/state/state_file.h"
#include "monitor/state/state_restore.h"
#include "monitor/trace/coverage.h"
#include "monitor/trace/msc_log.h"
#include "monitor/trace/signal_log.h"
#include "monitor/trace/trace.h"
#include "monitor/trace/trace_line.h"
#include "monitor/trace/trace_settings.h"
#include "monitor/trace/trace_texts.h"

// Calls each part's own reset once, so a record added to a part is reset by extending that part's
// reset. The keyboard policy has no reset function of its own and is value-initialized at the end.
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
    // Drops the uniqueness index, so the next qualified name rebuilds it from the symbol tree as
    // it stands then, and frees both name buffers.
    ResetQualifiedNames();
    ResetRunControlLinks();
    ResetSignalLogs();
    // Frees the writer's value buffer and clears its file pointer without closing the file; the
    // save command's xWholeFile closes the file.
    ResetStateFileWriter();
    ResetStateRestore();
    ResetSymbolHookLinks();
    ResetToolCommandLinks();
    ResetTraceLinks();
    ResetTraceLine();
    ResetTraceSettings();
    ResetTraceTexts();
    // Comes after ResetMonitorGlobals, so this value stands whatever that reset left in the
    // keyboard kind.
    xMonitor.keyboardKind = xKeyboardKind{};
}

// The one reset of the run-time: every record it keeps back to its start-up value.
#include "runtime/kernel/runtime_state.h"

#include "runtime/host/command_input.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/random_source.h"
#include "runtime/kernel/error_reports.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/symbol_position.h"
#include "runtime/kernel/zero_value_area.h"
#include "runtime/notation/value_reader.h"
#include "runtime/notation/value_writer.h"
#include "runtime/values/own_data.h"

void ResetRuntimeState()
{
    // The hooks first: the resets below call some of them (the command input asks for a user interface), and
    // none may reach a monitor or a bus that is being reset too.
    ResetKernelHooks();
    ResetKernelGlobals();
    ResetOwnData();
    ResetZeroAreas();
    ResetReportState();
    ResetRunPosition();
    ResetValueReader();
    ResetValueWriter();
    ResetValueNotationModes();
    MonitorSettings = xMonitorSettings{};
    InitMonitorSettings();
    ResetCommandInput();
    ResetOutputSink();
    ResetRandomSource();
}

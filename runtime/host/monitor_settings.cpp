// Start values of the monitor settings read by the run-time.
#include "runtime/host/monitor_settings.h"

#include "runtime/host/command_input.h"
#include "runtime/kernel/kernel_hooks.h"

#include <cstring>

// Holds the one global monitor settings record and sets its start values: InitMonitorSettings
// clears both logs, turns waiting for bus input on, resets the value notation, then resets command
// input and the settings kept behind xHooks.
xMonitorSettings MonitorSettings = {};

namespace {

void ResetNotation(xValueNotation& notation)
{
    notation.asn1Notation = 0;
    notation.refValueNotation = 0;
    notation.refWithoutNew = 0;
    notation.detailedExaVar = 0;
    notation.integerOutputMode = 0;
    notation.writeDepth = 0;
    // The copies fit because "%d" takes 3 bytes of the 10 that kIntegerFormatSize allows.
    std::strcpy(notation.integerOutputFormat, "%d");
    std::strcpy(notation.integerInputFormat, "%d");
}

}  // namespace

void InitMonitorSettings()
{
    MonitorSettings.interactionLog = {};
    MonitorSettings.commandLog = {};
    MonitorSettings.waitForBusInput = 1;
    ResetNotation(MonitorSettings.notation);
    ResetCommandInput();
    xHooks.ResetOwnedMonitorSettings();
}

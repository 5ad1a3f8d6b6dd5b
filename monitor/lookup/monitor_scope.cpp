// The monitor's scope record.
#include "monitor/lookup/monitor_scope.h"

xMonitorScope MonitorScope;

void ResetMonitorScope() { MonitorScope = xMonitorScope{}; }

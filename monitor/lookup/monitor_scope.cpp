// The monitor's scope record.
#include "monitor/monitor_scope.h"

xMonitorScope MonitorScope;

void ResetMonitorScope() { MonitorScope = xMonitorScope{}; }

// The monitor's scope: the instance, service and procedure frame that scope-dependent commands act on.
#pragma once

#include "runtime/kernel/instances.h"

// procedure and service are null when process is null; service is one of the process's Services; procedure
// lies on the call chain of the scope service (or of the instance when there is none).
struct xMonitorScope {
    xProcessInstance* process;      // null: no scope
    xProcedureInstance* procedure;  // null: the unit itself
    xServiceInstance* service;      // null: the process level
};

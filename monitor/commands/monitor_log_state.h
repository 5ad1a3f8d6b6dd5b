// The interaction and command logs' state: which write errors have been reported.
#pragma once

struct xMonitorLogState {
    int interactionWriteFailed;
    int commandWriteFailed;
};

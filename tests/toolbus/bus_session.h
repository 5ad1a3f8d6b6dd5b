// The simulator's bus link inside the test process, joined to a test broker of its own for one test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/kernel/kernel_hooks.h"
#include "toolbus/link/link_partners.h"
#include "toolbus/link/simulator_link.h"
#include "toolbus/link/tool_link_state.h"
#include "toolbus/test_broker.h"
#include "toolbus/tools/bus_state.h"
#include "toolbus/tools/link_install.h"
#include "toolbus/transport/velo_client.h"

namespace testbus {

constexpr int kBusPatienceMs = 10000;  // only reached when something is broken

class BusSession {
public:
    // The broker started, the link and the tool links installed, the simulator connected.
    void Join()
    {
        ASSERT_TRUE(broker.Start());
        setenv("VELOPORT", std::to_string(broker.Port()).c_str(), 1);
        setenv("VELOHOST", "127.0.0.1", 1);
        ResetBusState();
        veloConnection.limits.leavePauseMs = 0;
        ResetTerminalHooks();
        InstallSimulatorLink();
        char program[] = "quorvex-sim";
        char* argv[] = {program, nullptr};
        StartToolBus(1, argv);
        ASSERT_EQ(ToolBus.connected, 1);
        ToolBus.replyWaitMs = kBusPatienceMs;
    }
    void Leave()
    {
        StopToolBus();
        ResetBusState();
        ResetTerminalHooks();
        broker.Stop();
        unsetenv("VELOPORT");
        unsetenv("VELOHOST");
    }

    TestBroker broker;
};

}  // namespace testbus

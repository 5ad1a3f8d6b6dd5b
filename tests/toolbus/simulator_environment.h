// Where the simulator under test looks for a broker: nowhere, the test broker's socket, or its window.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>

#include "toolbus/simulator_process.h"
#include "toolbus/test_broker.h"

namespace testbus {

// No broker to be found: no socket port, no broker process id.
inline std::map<std::string, std::string> NoBroker()
{
    return {{"VELOPORT", ""}, {"VELOHOST", ""}, {"VELOPID", ""}, {"zytvelopid", ""}, {"VELODEBUG", ""}};
}

inline std::map<std::string, std::string> AtBroker(const TestBroker& broker)
{
    auto environment = NoBroker();
    environment["VELOPORT"] = std::to_string(broker.Port());
    environment["VELOHOST"] = "127.0.0.1";
    return environment;
}

// Window mode, at the window the broker put up with StartWindow (named by its owner's process id, ours unless
// given) in the window directory the simulator inherits.
inline std::map<std::string, std::string> AtBrokerWindow(pid_t owner = ::getpid())
{
    auto environment = NoBroker();
    environment["VELOPID"] = std::to_string(owner);
    return environment;
}

// The simulator's own client id once it has joined the broker (its connect request names tool 26000); 0 when it
// has not joined within the time given.
inline std::int32_t JoinedSimulatorId(TestBroker& broker, int withinMs)
{
    BusFrame hello;
    if (!broker.WaitForFrame([](const BusFrame& f) { return f.messageId == 1111 && f.data.rfind("26000", 0) == 0; },
                             withinMs, &hello))
        return 0;
    return hello.sender;
}

// Waits until the simulator is busy running: at the prompt it uses next to no processor time.
inline bool WaitUntilRunning(const SimulatorProcess& simulator, int withinMs)
{
    const long before = simulator.CpuTimeMs();
    for (int waited = 0; waited < withinMs; waited += 20) {
        if (simulator.CpuTimeMs() - before >= 200) return true;
        ::usleep(20000);
    }
    return false;
}

// Waits until the simulator has stopped running and waits in a call (a send that stalls): over a while it uses
// next to no processor time.
inline bool WaitUntilIdle(const SimulatorProcess& simulator, int withinMs)
{
    constexpr int kWhileMs = 300;
    long before = simulator.CpuTimeMs();
    for (int waited = 0; waited < withinMs; waited += kWhileMs) {
        ::usleep(kWhileMs * 1000);
        const long now = simulator.CpuTimeMs();
        if (now < 0) return false;
        if (now - before < 30) return true;
        before = now;
    }
    return false;
}

}  // namespace testbus

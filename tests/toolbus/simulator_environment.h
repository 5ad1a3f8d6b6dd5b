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

constexpr std::int32_t kEnvironmentSignal = 26001;

// With the environment on the bus, "Go" is under way once the broker has taken this many of its signals (one for
// each of Io's reports); the first few may come from the first transitions alone.
constexpr std::size_t kSignalsOfARun = 100;

inline bool WaitUntilSignalsTaken(TestBroker& broker, int withinMs)
{
    return broker.WaitForCount(kEnvironmentSignal, broker.Count(kEnvironmentSignal) + kSignalsOfARun, withinMs);
}

// The scheduler shows the simulator in this state ('R' runnable, 'S' asleep in a wait) at every one of several
// looks in a row.
inline bool WaitUntilSteadily(const SimulatorProcess& simulator, char state, int withinMs)
{
    constexpr int kLooks = 10;
    int seen = 0;
    for (int waited = 0; waited < withinMs && seen < kLooks; waited += 5) {
        seen = simulator.SchedulerState() == state ? seen + 1 : 0;
        ::usleep(5000);
    }
    return seen == kLooks;
}

// A run that sends nothing is known by the scheduler's state: between transitions the simulator never sleeps,
// while at the prompt it sleeps.
inline bool WaitUntilRunnable(const SimulatorProcess& simulator, int withinMs)
{
    return WaitUntilSteadily(simulator, 'R', withinMs);
}

// A wait of the simulator's has begun: a send that the broker does not take, or the prompt.
inline bool WaitUntilAsleep(const SimulatorProcess& simulator, int withinMs)
{
    return WaitUntilSteadily(simulator, 'S', withinMs);
}

// The simulator's sends are no longer taken: its window's queue at the broker is full, or, over a socket, the
// bytes unread at the broker stay as they are over a look (a running "Go" adds thousands meanwhile).
inline bool WaitUntilSendsStall(TestBroker& broker, std::int32_t simulatorId, bool windowMode, int withinMs)
{
    if (windowMode) return broker.WaitUntilWindowFull(withinMs);
    constexpr int kLookMs = 200;
    std::size_t before = broker.UnreadBytes(simulatorId);
    for (int waited = 0; waited < withinMs; waited += kLookMs) {
        ::usleep(kLookMs * 1000);
        const std::size_t now = broker.UnreadBytes(simulatorId);
        if (now > 0 && now == before) return true;
        before = now;
    }
    return false;
}

}  // namespace testbus

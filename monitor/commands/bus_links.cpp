// Stand-alone defaults of the monitor's calls to the tool-bus link.
#include "monitor/commands/bus_links.h"

namespace {

constexpr xMonitorBusLinks kStandAlone = {
    +[](const char*) {}, +[] {}, +[] {}, +[]() -> char* { return nullptr; }, +[] {},
};

}  // namespace

xMonitorBusLinks MonitorBusLinks = kStandAlone;

void ResetMonitorBusLinks() { MonitorBusLinks = kStandAlone; }

// A clear events bit holds back every trace and MSC-log call of RESET, of the SET and RESET of a timer with
// parameters, of procedure calls and returns, of create and of stop, as it does those of output and nextstate:
// each case run with the bit set calls some of them, and with the bit clear none.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "kernel_fixture_system.h"

#include "support/case_name.h"

namespace kernel_test {
namespace {

std::vector<std::string> EventCalls()
{
    std::vector<std::string> calls;
    std::copy_if(CallLog().begin(), CallLog().end(), std::back_inserter(calls),
                 [](const std::string& call) { return call.rfind("Trace", 0) == 0 || call.rfind("MscLog", 0) == 0; });
    return calls;
}

// What a case works on: the system, and a procedure Q of Ping.
struct World {
    SignalSystem* sys;
    xProcedureNode* procedure;
};

struct EventCase {
    const char* name;
    void (*run)(const World& world, xProcessInstance* ping);
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

xPingData* DataOf(xProcessInstance* ping) { return SignalSystem::Data(ping); }

const EventCase kEventCases[] = {
    {"reset of an active timer",
     [](const World& w, xProcessInstance* ping) {
         SetTimer(MakeTime(4, 0), &DataOf(ping)->tickWord, &w.sys->tick, ping);
         ResetTimer(&DataOf(ping)->tickWord, &w.sys->tick);
     }},
    {"reset of an inactive timer",
     [](const World& w, xProcessInstance* ping) { ResetTimer(&DataOf(ping)->tickWord, &w.sys->tick); }},
    {"set of an active timer with parameters",
     [](const World& w, xProcessInstance* ping) {
         SetTimerWithParameters(MakeTime(2, 0), w.sys->ParamTimer(ping, 1), &DataOf(ping)->ptickList);
         SetTimerWithParameters(MakeTime(3, 0), w.sys->ParamTimer(ping, 1), &DataOf(ping)->ptickList);
     }},
    {"reset of an active timer with parameters",
     [](const World& w, xProcessInstance* ping) {
         SetTimerWithParameters(MakeTime(2, 0), w.sys->ParamTimer(ping, 1), &DataOf(ping)->ptickList);
         xSignalRecord* probe = w.sys->ParamTimer(ping, 1);
         ResetTimerWithParameters(&probe, &DataOf(ping)->ptickList);
     }},
    {"reset of an inactive timer with parameters",
     [](const World& w, xProcessInstance* ping) {
         xSignalRecord* probe = w.sys->ParamTimer(ping, 1);
         ResetTimerWithParameters(&probe, &DataOf(ping)->ptickList);
     }},
    {"procedure call and return",
     [](const World& w, xProcessInstance* ping) {
         CallProcedure(AllocateProcedureInstance(w.procedure), ping, -1, 5);
         ReturnFromProcedure(ping);
     }},
    {"create",
     [](const World& w, xProcessInstance*) {
         xProcessInstance* creator = SignalSystem::InState(&w.sys->pong, 1);
         CreateProcessInstance(w.sys->Startup(creator), &w.sys->ping, 1);
     }},
    {"stop", [](const World&, xProcessInstance* ping) { StopProcessInstance(ping); }},
};

class EventsTrapHooks : public SignalKernelTest, public ::testing::WithParamInterface<EventCase> {
protected:
    void SetUp() override
    {
        SignalKernelTest::SetUp();
        xHooks.TraceProcedureStart = [](xProcedureInstance*) { Record("TraceProcedureStart"); };
        xHooks.TraceProcedureReturn = [](xProcedureInstance*) { Record("TraceProcedureReturn"); };
        xHooks.MscLogProcedureStart = [](xProcessInstance*, xProcedureInstance*) { Record("MscLogProcedureStart"); };
        xHooks.MscLogProcedureReturn = [](xProcessInstance*, xProcedureInstance*) { Record("MscLogProcedureReturn"); };
        procedure.head = xSymbolNode{xProcedureEC, nullptr, nullptr, &sys->ping.head, "Q"};
        procedure.instanceSize = xProcedureInstanceSize;
        procedure.freeFrames = &freeFrames;
    }
    void TearDown() override
    {
        SetTraps(xTrapEvents);
        // A returned frame waits on the node's free list for the next call.
        while (freeFrames != nullptr) {
            xProcedureInstance* frame = freeFrames;
            freeFrames = frame->callerFrame;
            FreeAndClear(frame);
        }
        SignalKernelTest::TearDown();
    }

    // The case on an instance of its own, with the events bit as given: the event hooks it called.
    std::vector<std::string> EventCallsOfRun(bool eventsTrapped)
    {
        xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
        CallLog().clear();
        SetTrap(xTrapEvents, eventsTrapped);
        GetParam().run(World{sys, &procedure}, ping);
        SetTraps(xTrapEvents);
        return EventCalls();
    }

    xProcedureInstance* freeFrames = nullptr;
    xProcedureNode procedure{};
};

TEST_P(EventsTrapHooks, ClearBitCallsNoEventHook)
{
    EXPECT_NE(EventCallsOfRun(true), std::vector<std::string>{}) << "the case has events to hold back";
    EXPECT_EQ(EventCallsOfRun(false), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, EventsTrapHooks, ::testing::ValuesIn(kEventCases), ByName());

}  // namespace
}  // namespace kernel_test

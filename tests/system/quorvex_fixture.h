// A started Quorvex driven pass by pass, with recording fakes for the monitor, the trace and the tool bus.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/host/output_sink.h"
#include "runtime/host/random_source.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/runtime_state.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/symbol_position.h"
#include "runtime/terminal_fixture.h"
#include "system/structure/quorvex_init.h"
#include "system/structure/quorvex_nodes.h"
#include "system/support/system_state.h"

namespace quorvex_test {

// A signal that reached the environment.
struct EnvReport {
    std::string signal;
    int id;
    int number;
    xTime at;
};

// A timer SET: the owner's process name and instance number, Now, and the expiry given.
struct TimerSet {
    std::string process;
    int instanceNumber;
    xTime now;
    xTime expiry;
};

// One hook call before a symbol.
struct Entered {
    std::string process;
    int symbol;
    int line;
    int newSymbol;
};

struct Recorder {
    std::vector<EnvReport> reports;
    std::vector<TimerSet> sets;
    std::vector<int> boundaries;
    std::vector<Entered> entered;
    std::vector<std::string> nullTransitions;
    std::vector<std::string> outputs;
    std::vector<std::string> assignments;
    std::vector<int> numbersToWrite;
    // EnterSymbol asks for a stop once, before this symbol of this process.
    std::string stopProcess;
    int stopSymbol = -1;
};

inline Recorder& Events()
{
    static Recorder recorder;
    return recorder;
}

inline std::string ProcessName(const xProcessInstance* instance) { return instance->processNode->head.name; }

inline std::string OwnerName(const xSignalRecord* record)
{
    const xLocalPId* local = record->receiver.local;
    return local != nullptr && local->instance != nullptr ? ProcessName(local->instance) : "?";
}

// As the monitor's hook does when it stops: the instance resumes at n later.
inline int FakeEnterSymbol(xProcessInstance* instance, const char*, int line, int n, int newSymbol)
{
    Recorder& r = Events();
    r.entered.push_back({ProcessName(instance), n, line, newSymbol});
    if (n != r.stopSymbol || ProcessName(instance) != r.stopProcess) return 0;
    r.stopSymbol = -1;
    instance->InTransition = 1;
    instance->RestartAddress = n;
    return 1;
}

inline void RecordEnvironment(xSignalRecord* signal, xSymbolNode*)
{
    const auto* report = reinterpret_cast<const xReportSignal*>(signal);
    Events().reports.push_back({signal->signalNode->head.name, report->id, report->number, GetNow()});
    FreeSignal(&signal);
}

inline void InstallSystemFakes()
{
    ResetKernelHooks();
    ResetSystemState();
    ResetRandomSource();
    Events() = Recorder{};
    xHooks.InitSystemSymbolTable = InitSystemSymbolTable;
    xHooks.EnterSymbol = FakeEnterSymbol;
    // A transition's start shows as its MSC input line (at its START or INPUT symbol), its end as its nextstate.
    xHooks.MscLogInput = [](xProcessInstance*) { Events().boundaries.push_back(RunPosition.CurrentSymbolNumber); };
    xHooks.MscLogNextState = [](xProcessInstance*, std::int32_t) { Events().boundaries.push_back(-1); };
    xHooks.IsEnvironmentOnBus = [] { return true; };
    xHooks.SendSignalToEnvironment = RecordEnvironment;
    xHooks.TraceSet = [](xTime expiry, xSignalRecord* timer) {
        const xLocalPId* owner = timer->receiver.local;
        Events().sets.push_back({OwnerName(timer), owner != nullptr ? owner->instanceNumber : 0, GetNow(), expiry});
    };
    xHooks.TraceOutput = [](xSignalRecord* s) { Events().outputs.push_back(s->signalNode->head.name); };
    xHooks.TraceNullTransition = [](xProcessInstance*, xSignalRecord* s) {
        Events().nullTransitions.push_back(s->signalNode->head.name);
    };
    xHooks.TraceImmediateNullTransition = [](xSignalRecord* s) {
        Events().nullTransitions.push_back(s->signalNode->head.name);
    };
    xSystem.TraceAssign = [](const char* text, void* variable, const xSortDescriptor*) {
        Events().assignments.push_back(text);
        if (std::string(text) == "numberToWrite := ")
            Events().numbersToWrite.push_back(*static_cast<std::int32_t*>(variable));
    };
}

class QuorvexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetConsoleStream(console_.stream());
        InstallSystemFakes();
        InitSimulator(0, nullptr);
        BeginMainLoop();
    }

    void TearDown() override
    {
        ResetRuntimeState();
        ResetSystemState();
    }

    std::string Console()
    {
        FlushConsole();
        return console_.Text();
    }

    // Passes until Now lies beyond the time (there is always a timer ahead, so Now keeps moving).
    static void RunUntil(std::int32_t seconds)
    {
        for (int pass = 0; pass < 10000000 && IsTimeLessOrEqual(GetNow(), MakeTime(seconds, 0)); ++pass)
            RunMainLoopPass();
    }

    // The process names of the ready queue, first first.
    static std::vector<std::string> ReadyQueue()
    {
        std::vector<std::string> names;
        xProcessInstance* sentinel = Scheduler().ReadyQ;
        for (xProcessInstance* i = sentinel->next; i != sentinel; i = i->next)
            names.push_back(ProcessName(i));
        return names;
    }

    static xProcessInstance* InstanceOf(xProcessGroup& group) { return group.activeInstances; }

    MemoryStream console_;
};

}  // namespace quorvex_test

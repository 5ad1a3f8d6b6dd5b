// Test fixture for the decision prompts: a small system whose one process asks the user for its paths, run by
// the kernel's main loop under the real monitor and trace, with the console in a file.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "monitor/commands/bus_links.h"
#include "monitor/control/symbol_hooks.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/loop/monitor_install.h"
#include "monitor/loop/monitor_state.h"
#include "monitor/trace/trace.h"
#include "monitor/trace/trace_settings.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/host.h"
#include "runtime/kernel/create_stop.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/nextstate.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/symbol_position.h"
#include "runtime/kernel/symbol_types.h"
#include "runtime/terminal_fixture.h"
#include "support/file_text.h"

namespace decision_test {

// Chooser's start transition, symbol by symbol:
//   0 start;
//   3 informal decision 'Is it raining?': 'yes' goes on at 4, 'no' at 5;
//   4 decision with ANY: path 1 goes on at 6, path 2 at 7;
//   5 nextstate Dry; 6 nextstate Wet; 7 nextstate Damp.
constexpr int kInformalDecision = 3;
constexpr int kAnyDecision = 4;
constexpr int kHighestSymbol = 7;
constexpr std::int32_t kWet = 1;
constexpr std::int32_t kDry = 2;
constexpr std::int32_t kDamp = 3;

inline const char* ChooserReference(std::uint32_t n, int* type)
{
    static const char* const kReferences[] = {"Chooser#0", "",          "",          "Chooser#3",
                                              "Chooser#4", "Chooser#5", "Chooser#6", "Chooser#7"};
    static const xSymbolType kTypes[] = {xStartSymbol,       xNoSymbol,
                                         xNoSymbol,          xDecisionInformalSymbol,
                                         xDecisionAnySymbol, xNextstateSymbol,
                                         xNextstateSymbol,   xNextstateSymbol};
    const bool known = n <= kHighestSymbol && kTypes[n] != xNoSymbol;
    if (type != nullptr) *type = known ? kTypes[n] : xNoSymbol;
    return known ? kReferences[n] : nullptr;
}

// The transition function, written as the code generator writes one: a hook before every symbol, after
// which the function returns at once when told to stop, resuming at that symbol later.
class ChooserTransition {
public:
    static int Run(xProcessInstance* instance)
    {
        int n = instance->RestartAddress;
        if (n == 0) {
            MarkTransitionBoundary(0);
            n = kInformalDecision;
            if (StopsBefore(instance, n)) return 1;
        }
        for (;;) {
            int next = 0;
            switch (n) {
            case kInformalDecision:
                next = AskIsItRaining();
                break;
            case kAnyDecision:
                next = AskAnyPath();
                break;
            case 5:
                return EndIn(instance, kDry);
            case 6:
                return EndIn(instance, kWet);
            case 7:
                return EndIn(instance, kDamp);
            default:
                return 0;
            }
            // Nothing was chosen: the decision stays open and is asked again when the transition resumes.
            if (next == 0) return StayBefore(instance, n);
            n = next;
            if (StopsBefore(instance, n)) return 1;
        }
    }

private:
    static bool StopsBefore(xProcessInstance* instance, int n)
    {
        return EnterSymbolOf(instance, "Chooser.gen", 100 + n, n, 1) != 0;
    }

    static int EndIn(xProcessInstance* instance, std::int32_t state)
    {
        MarkTransitionBoundary(-1);
        return NextState(instance, state);
    }

    static int StayBefore(xProcessInstance* instance, int n)
    {
        instance->RestartAddress = n;
        instance->InTransition = 1;
        return 1;
    }

    // The first symbol of the path chosen, or 0 when none was.
    static int AskIsItRaining()
    {
        int symbols[2] = {};
        const char* texts[2] = {};
        int chosen = 0;
        xHooks.TraceInformalDecision("VIs it raining?");
        xHooks.ListDecisionAnswer(1, "Vyes", 4, symbols, texts);
        xHooks.ListDecisionAnswer(2, "Vno", 5, symbols, texts);
        if (xHooks.AskDecisionPath(&chosen, 2, symbols, texts, 1) == 0) return 0;
        return symbols[chosen - 1];
    }

    static int AskAnyPath()
    {
        int symbols[2] = {};
        int chosen = 0;
        xHooks.TraceDecisionWithAny();
        xHooks.ListDecisionAnyPath(1, 6, symbols);
        xHooks.ListDecisionAnyPath(2, 7, symbols);
        if (xHooks.AskDecisionPath(&chosen, 2, symbols, nullptr, 0) == 0) return 0;
        return symbols[chosen - 1];
    }
};

// System Weather with the process Chooser and its one static instance.
struct ChooserSystem {
    xSystemNode system{{xSystemEC, nullptr, nullptr, &SymbolTableRoot.head, "Weather"}, nullptr, nullptr, -1, -1, -1};
    xProcessInstance* active = nullptr;
    xProcessInstance* freeInstances = nullptr;
    xSignalRecord* freeStartups = nullptr;
    xSignalDefNode startup{{xStartupSignalEC, nullptr, nullptr, &system.head, "-"},
                           xSignalRecordSize,
                           &freeStartups,
                           nullptr,
                           nullptr,
                           "",
                           0};
    xSignalDefNode* inputs[1] = {nullptr};
    unsigned char actions[1] = {xActionDiscard};
    std::int32_t restarts[2] = {0, 0};
    std::int32_t counters[3][2] = {};
    xStateNode wet = MakeState("Wet", kWet, counters[0]);
    xStateNode dry = MakeState("Dry", kDry, counters[1]);
    xStateNode damp = MakeState("Damp", kDamp, counters[2]);
    xStateNode* states[4] = {&xStartStateNode, &wet, &dry, &damp};
    std::int32_t symbolCounters[kHighestSymbol + 1] = {};
    xProcessNode process{};

    ChooserSystem()
    {
        process.head = {xProcessEC, nullptr, nullptr, &system.head, "Chooser"};
        process.stateNodes = states;
        process.validInputs = inputs;
        process.maxInstances = -1;
        process.initialInstances = 1;
        process.activeInstances = &active;
        process.instanceSize = xProcessInstanceSize;
        process.priority = 100;
        process.freeInstances = &freeInstances;
        process.traceLevel = process.grTraceLevel = process.mscLevel = -1;
        process.referenceFunction = ChooserReference;
        process.highestSymbol = kHighestSymbol;
        process.symbolCounters = symbolCounters;
        process.PAD = ChooserTransition::Run;
        process.diagramReference = "";
    }
    ~ChooserSystem()
    {
        while (freeStartups != nullptr) {
            xSignalRecord* record = freeStartups;
            freeStartups = record->next;
            FreeAndClear(record);
        }
    }
    ChooserSystem(const ChooserSystem&) = delete;
    ChooserSystem& operator=(const ChooserSystem&) = delete;

    // The symbol-table part of start-up: the nodes parent before child, then the static instance.
    void Insert()
    {
        for (xSymbolNode* node : {&system.head, &process.head, &startup.head, &wet.head, &dry.head, &damp.head})
            InsertSymbolNode(node);
        CreateProcessInstance(AllocateSignal(&startup, xNullPId, xNullPId), &process, 1);
    }

    xStateNode MakeState(const char* name, std::int32_t number, std::int32_t* transitionCounters)
    {
        xStateNode node{};
        node.head = {xStateEC, nullptr, nullptr, &process.head, name};
        node.stateNumber = number;
        node.inputActions = actions;
        node.restartAddresses = restarts;
        node.transitionCounters = transitionCounters;
        node.diagramReference = "";
        return node;
    }
};

inline ChooserSystem* gSystem = nullptr;

class DecisionPromptTest : public TerminalTest {
protected:
    void SetUp() override
    {
        TerminalTest::SetUp();
        char pattern[] = "/tmp/decision-test-XXXXXX";
        directory_ = mkdtemp(pattern);
        oldDirectory_ = getcwd(nullptr, 0);
        EXPECT_EQ(chdir(directory_.c_str()), 0);
        ResetMonitorState();
        gSystem = &system_;
        InstallMonitor();
        InstallTrace();
        xHooks.InitSystemSymbolTable = [] { gSystem->Insert(); };
        InitSimulator(0, nullptr);
        // A pipe never interrupts.
        StepState().keyboardPolling = 0;
    }

    void TearDown() override
    {
        EXPECT_EQ(chdir(oldDirectory_), 0);
        std::free(oldDirectory_);
        std::system(("rm -rf " + directory_).c_str());
        ResetMonitorState();
        gSystem = nullptr;
        TerminalTest::TearDown();
    }

    // Runs the simulator on the typed input until it ends (by "Exit" or the end of input) and answers all it
    // printed; the end must come with exit code 0.
    std::string Transcript(const std::string& typed)
    {
        const std::string output = directory_ + "/console.txt";
        EXPECT_EXIT(
            {
                SetConsoleStream(std::fopen(output.c_str(), "w"));
                TypeInput(typed);
                RunMainLoop();
            },
            ::testing::ExitedWithCode(0), "^$");
        return FileText(output);
    }

    // A command file in the scratch directory.
    void WriteFile(const std::string& name, const std::string& text)
    {
        std::FILE* file = std::fopen((directory_ + "/" + name).c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }

    ChooserSystem system_;
    std::string directory_;
    char* oldDirectory_ = nullptr;
};

}  // namespace decision_test

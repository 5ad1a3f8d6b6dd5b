// Test fixture for the monitor: a kernel with empty queues, a named system, the console in memory, a scratch directory.
#pragma once

#include "monitor/commands/bus_links.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/loop/command_loop.h"
#include "monitor/loop/command_table.h"
#include "monitor/loop/monitor_state.h"
#include "runtime/host/host.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/terminal_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/file_text.h"

inline xSystemNode gTestSystem = {
    {xSystemEC, nullptr, nullptr, &SymbolTableRoot.head, "TestSystem"}, nullptr, nullptr, -1, -1, -1};

// The status block of the instance that MakeInstanceReady puts in the ready queue.
inline constexpr const char* kInstanceStatus = "PId    : TestProcess:1\nState  : start state \nNow    : 0.0000\n";

class MonitorTest : public TerminalTest {
protected:
    void SetUp() override
    {
        TerminalTest::SetUp();
        InsertSymbolNode(&gTestSystem.head);
        // Every record of the monitor as at program start, so that no test sees another's leftovers.
        ResetMonitorState();
        InitMonitor();
        // A pipe never interrupts; tests that need an interrupt ask for it.
        StepState().keyboardPolling = 0;
        char pattern[] = "/tmp/monitor-test-XXXXXX";
        directory_ = mkdtemp(pattern);
        oldDirectory_ = getcwd(nullptr, 0);
        EXPECT_EQ(chdir(directory_.c_str()), 0);
    }

    void TearDown() override
    {
        EXPECT_EQ(chdir(oldDirectory_), 0);
        std::free(oldDirectory_);
        std::system(("rm -rf " + directory_).c_str());
        ResetMonitorState();
        TerminalTest::TearDown();
    }

    // An instance waiting in the ready queue, so that the queues are not empty: unless a test gave it a
    // process, TestProcess:1 at the start of its start transition, as its status block shows it.
    void MakeInstanceReady()
    {
        if (instance_.processNode == nullptr) {
            testProcess_.head = {xProcessEC, nullptr, nullptr, &gTestSystem.head, "TestProcess"};
            testLocal_ = {&instance_, 1, 0, 0};
            instance_.processNode = &testProcess_;
            instance_.Self = xPId{GetGlobalNodeNumber(), &testLocal_};
        }
        LinkInstanceBefore(&instance_, Scheduler().ReadyQ);
    }

    // A stop that runs exactly one command and lets the simulation continue, as in continue mode.
    void RunOneCommand(const std::string& input)
    {
        TypeInput(input);
        xMonitor.continuePending = 1;
        RunMonitor();
    }

    // Runs the monitor until the program ends (by "Exit", "Quit" or the end of input) and answers
    // what it printed; the end must come with exit code 0.
    std::string RunUntilProgramEnds(const std::string& input)
    {
        const std::string output = directory_ + "/console.txt";
        EXPECT_EXIT(
            {
                SetConsoleStream(std::fopen(output.c_str(), "w"));
                TypeInput(input);
                RunMonitor();
                std::fprintf(stderr, "the monitor returned");
            },
            ::testing::ExitedWithCode(0), "^$");
        return FileText(output);
    }

    static std::string Welcome() { return "\nWelcome to the SDL SIMULATOR. Simulating system TestSystem.\n"; }

    xProcessNode testProcess_ = {};
    xLocalPId testLocal_ = {};
    xProcessInstance instance_ = {};
    std::string directory_;
    char* oldDirectory_ = nullptr;
};

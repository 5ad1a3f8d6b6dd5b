// The real Quorvex started with the textual trace and the per-symbol hooks installed, the console captured in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "monitor/control/symbol_hooks.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/trace/trace.h"
#include "monitor/trace/trace_settings.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/random_source.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/runtime_state.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/value_writer.h"
#include "runtime/terminal_fixture.h"
#include "system/structure/quorvex_init.h"
#include "system/structure/quorvex_nodes.h"
#include "system/support/system_state.h"

namespace trace_test {

class TracedQuorvexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRuntimeState();
        SetConsoleStream(console_.stream());
        ResetSystemState();
        ResetMonitorGlobals();
        ResetSymbolHookLinks();
        ResetTraceLinks();
        xHooks.InitSystemSymbolTable = InitSystemSymbolTable;
        InstallTrace();
        InitSimulator(0, nullptr);
        BeginMainLoop();
    }

    void TearDown() override
    {
        ResetRuntimeState();
        ResetSystemState();
        ResetSymbolHookLinks();
        ResetTraceLinks();
        ResetTraceSettings();
        ResetQualifiedNames();
        ResetTraceTexts();
    }

    // Everything printed so far; the next call answers only what was printed after this one.
    std::string TakeConsole()
    {
        FlushConsole();
        const std::string all = console_.Text();
        std::string fresh = all.substr(taken_);
        taken_ = all.size();
        return fresh;
    }

    // Main-loop passes until nothing is left to do at or before the time: the ready queue is empty and
    // the first timer expires later.
    static void RunThrough(std::int32_t seconds)
    {
        for (int pass = 0; pass < 1000000; ++pass) {
            const xTimerRecord* timer = FirstTimer();
            if (FirstReadyInstance() == nullptr &&
                (timer == nullptr || IsTimeLess(MakeTime(seconds, 0), timer->expiry)))
                return;
            RunMainLoopPass();
        }
    }

    static xProcessInstance* Producer(int k) { return xQuorvex.producer[k - 1].group.activeInstances; }
    static xProcessInstance* Io() { return xQuorvex.io.group.activeInstances; }

    MemoryStream console_;
    std::size_t taken_ = 0;
};

// The text of a file under the tests folder that ctest names in QUORVEX_TEST_DATA.
inline std::string ReadTestData(const std::string& relativePath)
{
    const char* folder = std::getenv("QUORVEX_TEST_DATA");
    if (folder == nullptr) {
        ADD_FAILURE() << "QUORVEX_TEST_DATA is not set";
        return {};
    }
    std::ifstream file(std::string(folder) + "/" + relativePath, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "cannot read " << relativePath;
        return {};
    }
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace trace_test

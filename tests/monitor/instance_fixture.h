// Test fixture for the scope, instance, input-port and timer commands: the kernel's fixture system, a procedure
// with a call chain of Ping, typed command arguments and the console in memory.
#pragma once

#include "monitor/control/symbol_hooks.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/loop/command_table.h"
#include "monitor/loop/monitor_state.h"
#include "monitor/trace/trace_settings.h"
#include "runtime/host/command_input.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/kernel_fixture_system.h"

#include <cstdio>
#include <string>
#include <vector>

namespace instance_test {

inline std::vector<std::string>& ShownReferences()
{
    static std::vector<std::string> shown;
    return shown;
}

// Reference functions that name the unit and the symbol number, so a test sees which one was asked.
inline const char* PingReference(std::uint32_t n, int*)
{
    static std::string text;
    text = "Ping#" + std::to_string(n);
    return text.c_str();
}
inline const char* ProcReference(std::uint32_t n, int*)
{
    static std::string text;
    text = "Proc#" + std::to_string(n);
    return text.c_str();
}

}  // namespace instance_test

class InstanceCommandTest : public kernel_test::SignalKernelTest {
protected:
    void SetUp() override
    {
        SignalKernelTest::SetUp();
        ResetMonitorState();
        ForgetNameUniqueness();
        instance_test::ShownReferences().clear();
        SymbolHookLinks.ShowReference = [](const char* reference) {
            instance_test::ShownReferences().push_back(reference);
        };
        sys->ping.referenceFunction = instance_test::PingReference;
        sys->pingIdle.diagramReference = "Idle-state";
        procWait_.head = {xStateEC, nullptr, nullptr, &proc_.head, "PWait"};
        procWait_.stateNumber = 1;
        proc_.head = {xProcedureEC, nullptr, nullptr, &sys->ping.head, "Proc"};
        proc_.stateNodes = procStates_;
        proc_.referenceFunction = instance_test::ProcReference;
        proc_.PRD = ProcFunction;
        kernel_test::SignalSystem::Attach(&proc_.head, &sys->ping.head);
        for (xProcedureInstance* frame : {&outer_, &inner_}) {
            frame->procedureNode = &proc_;
            frame->RestartPRD = ProcFunction;
            frame->state = 1;
        }
        inner_.callerFrame = &outer_;
    }

    void TearDown() override
    {
        ResetCommandInput();
        if (input_ != nullptr) std::fclose(input_);
        ResetMonitorState();
        SignalKernelTest::TearDown();
    }

    // The typed text replaces what was left of earlier input; it must hold every line the command reads.
    void Type(const std::string& text)
    {
        ResetCommandInput();
        if (input_ != nullptr) std::fclose(input_);
        input_ = StreamWith(text);
        SetCommandInputStream(input_);
    }

    std::string Run(xCommandHandler handler, const std::string& typed = "\n")
    {
        const std::size_t before = Console().size();
        Type(typed);
        handler(nullptr, "");
        return Console().substr(before);
    }

    // Ping:1 in state Idle, inside the call Proc:1 -> Proc:2 (inner is the active frame).
    xProcessInstance* PingInCall()
    {
        xProcessInstance* instance = kernel_test::SignalSystem::InState(&sys->ping, 1);
        instance->activeProcedure = &inner_;
        instance->RestartPAD = sys->ping.PAD;
        return instance;
    }

    static void ScopeTo(xProcessInstance* instance, xProcedureInstance* frame = nullptr,
                        xServiceInstance* service = nullptr)
    {
        xMonitor.scope = {instance, frame, service};
    }

    static int ProcFunction(xProcedureInstance*) { return 0; }

    xStateNode procWait_{};
    xStateNode* procStates_[2] = {&xStartStateNode, &procWait_};
    xProcedureNode proc_{};
    xProcedureInstance outer_{};
    xProcedureInstance inner_{};
    std::FILE* input_ = nullptr;
};

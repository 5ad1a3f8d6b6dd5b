// The signal-sending commands over the kernel's fixture system: what is sent, from whom, what is refused, and the parameters read.
#include "instance_fixture.h"

#include "monitor/commands/signal_commands.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/signal_parameters.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/timers.h"
#include "runtime/values/sort_descriptors.h"

#include <cstddef>
#include <string>

using kernel_test::PortNames;
using kernel_test::SignalSystem;

namespace {

// Passing this node to CmdOutputTo makes it read a sender after the receiver, as the
// Output-Internal tests show.
const xCommandNode kOutputInternal = {{xCommandEC, nullptr, nullptr, nullptr, "Output-Internal"}, 25};

// Fixture for the send commands. It makes the fixture's signals visible by name and captures only
// the text each command prints.
class SignalCommandTest : public InstanceCommandTest {
protected:
    // The signals are found by name from the root.
    void SetUp() override
    {
        InstanceCommandTest::SetUp();
        // Attaching under the root is what lets the commands find these signals by name.
        for (xSignalDefNode* signal : {&sys->sigA, &sys->sigB, &sys->sigOut})
            SignalSystem::Attach(&signal->head, &SymbolTableRoot.head);
    }
    // Returns only the text printed by this command, not earlier console output.
    std::string OutputInternal(const std::string& typed)
    {
        const std::size_t before = Console().size();
        Type(typed);
        CmdOutputTo(&kOutputInternal, "");
        return Console().substr(before);
    }
    // The monitor's outputs leave every counter as they found it.
    void ExpectCountersBack()
    {
        EXPECT_EQ(xKernel.TraceSuppressCount, 0);
        EXPECT_EQ(xKernel.MscSuppressCount, 0);
        EXPECT_EQ(xKernel.xMonitorOutputFlag, 0);
    }
};

TEST_F(SignalCommandTest, OutputToSendsFromTheEnvironmentAlongAPath)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    const std::string printed = Run(CmdOutputTo, "sigA Ping\n");
    // rfind at position 0 checks only the prefix, since further lines may follow the send message.
    EXPECT_EQ(printed.rfind("Signal sigA was sent to Ping:1 from env:1\n", 0), 0u) << printed;
    EXPECT_EQ(PortNames(ping), std::vector<std::string>{"sigA"});
    EXPECT_EQ(xMonitor.scope.process, ping);
    ExpectCountersBack();
}

TEST_F(SignalCommandTest, OutputToRefusesWhatTheEnvironmentCannotSend)
{
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    EXPECT_EQ(Run(CmdOutputTo, "sigA Pong\n"), "No path to receiver\n");
    // sigB is refused at the name lookup, and neither refusal puts anything in Pong's port.
    EXPECT_EQ(Run(CmdOutputTo, "sigB Pong\n"), "Name was not found: sigB\n");
    EXPECT_TRUE(PortNames(pong).empty());
    ExpectCountersBack();
}

TEST_F(SignalCommandTest, OutputInternalSendsFromTheChosenSender)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    ScopeTo(ping);
    EXPECT_EQ(OutputInternal("sigB Pong Ping\n"), "Signal sigB was sent to Pong:1 from Ping:1\n");
    // "null" is accepted as a sender. The second entry of ping's port is the record that then has
    // a null sender.
    EXPECT_EQ(OutputInternal("sigA Ping null\n"), "Signal sigA was sent to Ping:1 from null\n");
    EXPECT_EQ(PortNames(pong), std::vector<std::string>{"sigB"});
    EXPECT_TRUE(IsNullPId(InputPortOf(ping)->next->sender));
    ExpectCountersBack();
}

// Ping:2 is in the state that discards sigA, so nothing is queued. The scope stays on the instance
// already chosen.
TEST_F(SignalCommandTest, ADiscardedSignalCausesANullTransition)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    ScopeTo(ping);
    xProcessInstance* busy = SignalSystem::InState(&sys->ping, 2);
    EXPECT_EQ(OutputInternal("sigA Ping:2 Ping:1\n"), "Signal sigA caused an immediate null-transition\n");
    EXPECT_TRUE(PortNames(busy).empty());
    EXPECT_EQ(xMonitor.scope.process, ping);
}

// tick is active until 50. Sending it to its owner replaces that timer with a new record at the
// head of ping's port and leaves the timer queue empty.
TEST_F(SignalCommandTest, ATimerSentToItsOwnInstanceReplacesTheActiveTimer)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    ScopeTo(ping);
    xSignalRecord** word = &SignalSystem::Data(ping)->tickWord;
    SetTimer(MakeTime(50, 0), word, &sys->tick, ping);
    xSignalRecord* old = *word;
    EXPECT_EQ(OutputInternal("tick Ping Ping\n"),
              "Signal tick was sent to Ping:1 from Ping:1\nProcess scope : Ping:1\n"
              "Implicit reset action performed for timer tick\n");
    EXPECT_NE(*word, old);
    ASSERT_NE(*word, nullptr);
    EXPECT_EQ(InputPortOf(ping)->next, *word);
    EXPECT_EQ(FirstTimer(), nullptr);
    ExpectCountersBack();
}

// Whoever sends it, the timer signal takes the place of the receiver's active timer: the receiver's timer
// variable refers to it and no timer of that name stays in the queue, so that it never runs twice.
TEST_F(SignalCommandTest, ATimerFromAnyOtherSenderReplacesTheReceiversActiveTimer)
{
    xProcessInstance* owner = SignalSystem::InState(&sys->ping, 1);
    xProcessInstance* other = SignalSystem::InState(&sys->ping, 2);
    ScopeTo(owner);
    xSignalRecord** word = &SignalSystem::Data(owner)->tickWord;
    // Both a different instance and the null sender must lead to the same replacement of the
    // owner's timer.
    for (const char* sender : {"Ping:2", "null"}) {
        SCOPED_TRACE(sender);
        // The SET also takes the signal of the previous round out of the port again.
        SetTimer(MakeTime(50, 0), word, &sys->tick, owner);
        ASSERT_NE(FirstTimer(), nullptr);
        const std::string printed = OutputInternal(std::string("tick Ping:1 ") + sender + "\n");
        EXPECT_NE(printed.find("Implicit reset action performed for timer tick\n"), std::string::npos) << printed;
        ASSERT_NE(*word, nullptr);
        EXPECT_EQ(InputPortOf(owner)->next, *word);
        EXPECT_EQ(PortNames(owner), std::vector<std::string>{"tick"});
        EXPECT_EQ(FirstTimer(), nullptr);
        // The other instance's timer variable stays untouched, since only the receiver's timer is
        // replaced.
        EXPECT_EQ(SignalSystem::Data(other)->tickWord, nullptr);
        ExpectCountersBack();
    }
}

// With "-" as receiver the kernel picks Ping:1, the only instance able to receive sigA.
TEST_F(SignalCommandTest, OutputViaLetsTheKernelChooseTheReceiver)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    const std::string printed = Run(CmdOutputVia, "sigA -\n");
    EXPECT_EQ(printed.rfind("Signal sigA was sent to Ping:1 from env:1\n", 0), 0u) << printed;
    EXPECT_EQ(PortNames(ping), std::vector<std::string>{"sigA"});
    ExpectCountersBack();
}

TEST_F(SignalCommandTest, OutputViaWithoutReceiverSendsNothing)
{
    EXPECT_EQ(Run(CmdOutputVia, "sigA -\n"), "No possible receiver\n");
}

// With no instance there is nothing to offer. With ping waiting, "-" lists the signal and the
// receiver. After the send, nothing is offered.
TEST_F(SignalCommandTest, OutputFromEnvOffersWhatAWaitingInstanceTakesNow)
{
    EXPECT_EQ(Run(CmdOutputFromEnv, "\n"), "No signals to send\n");
    SignalSystem::InState(&sys->ping, 1);
    EXPECT_EQ(Run(CmdOutputFromEnv, "-\n"), "sigA  Ping:1\n");
    const std::string printed = Run(CmdOutputFromEnv, "sigA Ping\n");
    EXPECT_EQ(printed.rfind("Signal sigA was sent to Ping:1 from env:1\n", 0), 0u) << printed;
    EXPECT_EQ(Run(CmdOutputFromEnv, "-\n"), "No signals to send\n");
}

// Ping's state has no spontaneous transition, so Output-None refuses it.
TEST_F(SignalCommandTest, OutputNoneNeedsASpontaneousTransition)
{
    SignalSystem::InState(&sys->ping, 1);
    EXPECT_EQ(Run(CmdOutputNone, "Ping\n"), "No spontaneous transition in current state\n");
}

// A start-up signal is never listed, and a port holding only one reads as empty. '*' marks the
// chosen signal, and a null sender prints as "null".
TEST_F(SignalCommandTest, ListInputPortNumbersTheWaitingSignalsAndSkipsStartUpSignals)
{
    EXPECT_EQ(Run(CmdListInputPort, "\n"), "No scope is set\n");
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    ScopeTo(ping);
    LinkSignalBefore(sys->Startup(nullptr), InputPortOf(ping));
    EXPECT_EQ(Run(CmdListInputPort, "\n"), "Input port of Ping:1\nThe input port is empty\n");
    xSignalRecord* first = sys->Signal(&sys->sigA, ping, nullptr);
    LinkSignalBefore(first, InputPortOf(ping));
    LinkSignalBefore(sys->Signal(&sys->sigB, ping, ping), InputPortOf(ping));
    ping->signalToConsume = first;
    EXPECT_EQ(Run(CmdListInputPort, "(Ping)\n"),
              "Input port of Ping:1\n"
              "Entry   Signal name          Sender\n"
              "*1      sigA                 null\n"
              " 2      sigB                 Ping:1\n");
}

// A signal with three Integer parameters.
class SignalParameterTest : public SignalCommandTest {
protected:
    // Layout of a triple record: the signal header followed by three 4-byte integers.
    struct xTripleRecord {
        xSignalRecord header;
        std::int32_t value[3];
    };
    void SetUp() override
    {
        SignalCommandTest::SetUp();
        // triple_ hangs under the root so it can be found, and its record size covers all three
        // values.
        triple_.head = {xSignalEC, nullptr, nullptr, &SymbolTableRoot.head, "triple"};
        triple_.recordSize = sizeof(xTripleRecord);
        for (int i = 0; i < 3; ++i) {
            // Parameter i sits at offsetof(xTripleRecord, value) + 4*i: for i = 2 that is the
            // start of value plus 8 bytes.
            parameters_[i] = {{xSignalParameterEC, nullptr, nullptr, &triple_.head, " "},
                              nullptr,
                              &xIntegerDescriptor,
                              static_cast<std::int32_t>(offsetof(xTripleRecord, value) + 4 * i)};
            InsertSymbolNode(&parameters_[i].head);
        }
    }
    xSignalDefNode triple_{};
    xSignalParameterNode parameters_[3]{};
};

// An empty place, "-" or an early end all leave a parameter at 0. "(1)" reads as 1, 0, 0, and
// values may also be typed without brackets.
TEST_F(SignalParameterTest, EmptyPlacesAndAnEarlyEndLeaveParametersZero)
{
    struct {
        const char* typed;
        std::int32_t values[3];
    } const kCases[] = {
        {"(1, , 3)\n", {1, 0, 3}},  {"(1)\n", {1, 0, 0}},     {"(-, -4, 2)\n", {0, -4, 2}},
        {"(5, 6, 7)\n", {5, 6, 7}}, {"8 9 10\n", {8, 9, 10}},
    };
    for (const auto& c : kCases) {
        Type(c.typed);
        xSignalRecord* record = nullptr;
        ASSERT_EQ(ReadSignalParameters(&triple_, &record, xNullPId), 1) << c.typed;
        const auto* triple = reinterpret_cast<xTripleRecord*>(record);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(triple->value[i], c.values[i]) << c.typed << " parameter " << i + 1;
        FreeSignal(&record);
    }
}

// A bad second value makes the read return 0 and null the record, and the error names parameter 2.
TEST_F(SignalParameterTest, ABadParameterFreesTheRecord)
{
    Type("(1, x)\n");
    xSignalRecord* record = nullptr;
    EXPECT_EQ(ReadSignalParameters(&triple_, &record, xNullPId), 0);
    EXPECT_EQ(record, nullptr);
    EXPECT_NE(Console().find("Error in parameter 2\n"), std::string::npos) << Console();
}

}  // namespace

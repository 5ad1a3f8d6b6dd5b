// Signal exchange with the environment tool and QUIM: names, QUIM's channels, decoding untrusted texts, sending.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../runtime/terminal_fixture.h"
#include "bus_session.h"
#include "environment_system.h"
#include "runtime/host/command_input.h"
#include "runtime/host/host.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/runtime_state.h"
#include "runtime/kernel/signal_output.h"
#include "runtime/notation/lexer.h"
#include "runtime/notation/value_writer.h"
#include "toolbus/fake_tool.h"
#include "toolbus/link/link_dispatch.h"
#include "toolbus/link/signal_exchange.h"
#include "toolbus/link/simulator_link.h"
#include "toolbus/link/tool_link_state.h"
#include "toolbus/tools/bus_state.h"

namespace {

using envtest::AsSigIn;
using envtest::EnvironmentSystem;
using testbus::BusFrame;
using testbus::FakeTool;
using testbus::FrameText;

// Every wait on the bus below gives up after this many milliseconds, so a broken exchange fails
// its test instead of hanging it.
constexpr int kPatienceMs = testbus::kBusPatienceMs;

// Folding is limited to A–Z and a–z: '[' and '{', '@' and '`', and the two bytes above ASCII each
// differ by 32 as a letter pair does, yet must compare unequal; strings of different length never
// match.
TEST(EqualIgnoreCase, FoldsOnlyAsciiLetters)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"requestWrite", "REQUESTWRITE", true},
        {"requestWrite", "requestwrite", true},
        {"a_1", "A_1", true},
        {"", "", true},
        {"abc", "abcd", false},
        {"[", "{", false},  // '[' + 32 is '{': no folding outside A-Z
        {"\xC4", "\xE4", false},
        {"@", "`", false},
    };
    // On a failure the pair is streamed so the failing case can be found.
    for (const Case& c : cases)
        EXPECT_EQ(EqualIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

// Runtime and bus state are reset before the environment system is built, so no channel list,
// handling flag or instance survives from another test; the console goes to a memory stream so
// printed text can be compared exactly.
class SignalExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRuntimeState();
        ResetBusState();
        SetConsoleStream(console.stream());
        sys = new EnvironmentSystem();
        ping = sys->NewPing();
    }
    // Teardown resets bus state, deletes the system, then resets runtime state, the reverse of
    // SetUp's order.
    void TearDown() override
    {
        ResetBusState();
        delete sys;
        ResetRuntimeState();
    }
    std::string Console()
    {
        // Buffered output is flushed first, otherwise text printed by the code under test may not
        // yet be in the stream.
        FlushConsole();
        return console.Text();
    }
    std::string PingPId() const
    {
        // A PId in bus texts is two numbers, the global node and then the serial; for example "77
        // 5" names serial 5 on node 77.
        return std::to_string(GetGlobalNodeNumber()) + " " + std::to_string(ping->Self.local->serial);
    }
    // Null when the injected text was dropped; otherwise the signal delivered to Ping.
    xSignalRecord* Consumed() const { return ping->signalToConsume; }

    MemoryStream console;
    EnvironmentSystem* sys = nullptr;
    xProcessInstance* ping = nullptr;
};

// Lookup ignores case ("SIGIN", "cin") and needs the whole name ("sigI" fails), but only signals
// and channels leading into the system are found.
TEST_F(SignalExchangeTest, NamesAreFoundOnlyAmongTheEnvironmentsChannelsIntoTheSystem)
{
    EXPECT_EQ(FindSignalByName("SIGIN"), &sys->sigIn);
    EXPECT_EQ(FindSignalByName("sigOut"), nullptr);  // leaves the system: not an incoming signal
    EXPECT_EQ(FindSignalByName("sigI"), nullptr);
    EXPECT_EQ(FindChannelByName("cin"), &sys->cIn);
    EXPECT_EQ(FindChannelByName("cOut"), nullptr);
    EXPECT_EQ(FindChannelByName("rEnvPing"), nullptr);
}

// AddQuimChannel returns 1 when it lists a channel and 0 otherwise; cIn and cOut are one entry, so
// adding cOut after cIn is refused and reported under cIn's name.
TEST_F(SignalExchangeTest, AChannelIsListedOnceForBothDirections)
{
    EXPECT_EQ(AddQuimChannel(&sys->cIn), 1);
    EXPECT_TRUE(IsQuimChannel(&sys->cIn));
    EXPECT_TRUE(IsQuimChannel(&sys->cOut));
    EXPECT_FALSE(IsQuimChannel(&sys->rEnvPing));
    EXPECT_EQ(AddQuimChannel(&sys->cOut), 0);
    EXPECT_EQ(AddQuimChannel(&sys->cIn), 0);
    EXPECT_EQ(Console(), "Channel already in list: cIn\nChannel already in list: cIn\n");
    EXPECT_EQ(AddQuimChannel(&sys->rEnvPing), 1);
    EXPECT_EQ(AddQuimChannel(&sys->rEnvPing), 0);
    // The refusal prints the whole list.
    EXPECT_NE(Console().find("Channel already in list: rEnvPing cIn\n"), std::string::npos);  // newest first
}

// Text layout: signal name, receiver PId, sender PId, then parameters. Receiver "0 0" lets the
// signal be routed by path to Ping; sender "0 0" becomes the environment's PId; 42 is count and
// the last pair is who.
TEST_F(SignalExchangeTest, AnEnvironmentSignalIsRoutedByPathWithItsParameters)
{
    const std::string who = PingPId();
    InjectSignalFromText(("sigin 0 0 0 0 42 " + who).c_str(), 0);
    ASSERT_NE(Consumed(), nullptr);
    EXPECT_EQ(Consumed()->signalNode, &sys->sigIn);
    EXPECT_TRUE(IsPIdEqual(Consumed()->sender, xKernel.xEnvPId));
    EXPECT_TRUE(IsPIdEqual(Consumed()->receiver, ping->Self));
    EXPECT_EQ(AsSigIn(Consumed())->count, 42);
    EXPECT_TRUE(IsPIdEqual(AsSigIn(Consumed())->who, ping->Self));
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(MonitorSettings.notation.pidBusForm, 0);  // the monitor's notation is back
}

// Here Ping is named as receiver, "7," shows a comma may end a parameter, and the closing "0 0"
// gives a null who.
TEST_F(SignalExchangeTest, ParametersMayBeSeparatedByCommasAndTheReceiverNamed)
{
    InjectSignalFromText(("sigIn " + PingPId() + " 0 0 7, 0 0").c_str(), 0);
    ASSERT_NE(Consumed(), nullptr);
    EXPECT_EQ(AsSigIn(Consumed())->count, 7);
    EXPECT_TRUE(IsNullPId(AsSigIn(Consumed())->who));
}

// Each text below fails before any parameter is decoded, so nothing is delivered and, as the final
// check shows, nothing is printed either.
TEST_F(SignalExchangeTest, TextsThatDoNotDecodeAreDroppedSilently)
{
    const std::string own = std::to_string(GetGlobalNodeNumber());
    const std::string texts[] = {
        "",
        "sigOut 0 0 0 0 1 0 0",  // not a signal into the system
        "nosuch 0 0 0 0 1 0 0",
        "'sigIn' 0 0 0 0 1 0 0",  // a name must be a plain word
        "sigIn 0",                // PIds cut short
        "sigIn x 0 0 0 1 0 0",
        "sigIn 0 -1 0 0 1 0 0",
        "sigIn 0 4294967296 0 0 1 0 0",        // serial beyond 32 bits
        "sigIn 99999999999 0 0 0 1 0 0",       // node beyond 32 bits
        "sigIn 12x 0 0 0 1 0 0",               // "%d" of the whole word only
        "sigIn 77 1 0 0 1 0 0",                // receiver in another simulator
        "sigIn " + own + " 0 0 0 1 0 0",       // own node without an identity
        "sigIn " + own + " 999999 0 0 1 0 0",  // an identity never issued
        "sigIn 0 0 " + own + " 1 1 0 0",       // a peer posing as one of our instances
    };
    for (const std::string& text : texts) {
        InjectSignalFromText(text.c_str(), 0);
        EXPECT_EQ(Consumed(), nullptr) << text;
    }
    // A null text is dropped the same way, with no dereference.
    InjectSignalFromText(nullptr, 0);
    EXPECT_EQ(Console(), "");
}

// Unlike the texts above, a known signal whose parameter will not parse is reported with its name
// and the whole text, then discarded.
TEST_F(SignalExchangeTest, ABadParameterIsReportedAndTheSignalDiscarded)
{
    const std::string text = "SIGIN 0 0 0 0 notanumber 0 0";
    InjectSignalFromText(text.c_str(), 0);
    EXPECT_EQ(Consumed(), nullptr);
    const std::string console = Console();
    EXPECT_NE(console.find("\nError in signal parameter while receiving signal from the Velomux\nSignal SIGIN "
                           "discarded\nMessage was  " +
                           text + "\n"),
              std::string::npos)
        << console;
}

TEST_F(SignalExchangeTest, AMissingParameterNeverWaitsForInput)
{
    // The end of the text is the end of input: no prompt may fall through to standard input.
    InjectSignalFromText("sigIn 0 0 0 0 5", 0);
    // count is read but who is missing; the signal is discarded with the same report as a bad
    // parameter.
    EXPECT_EQ(Consumed(), nullptr);
    EXPECT_NE(Console().find("Signal sigIn discarded"), std::string::npos);
}

// Sender "77 5" is on a foreign node, so it is kept as is instead of being replaced by the
// environment's PId.
TEST_F(SignalExchangeTest, AForeignSenderKeepsItsIdentityForReplies)
{
    InjectSignalFromText("sigIn 0 0 77 5 1 0 0", 0);
    ASSERT_NE(Consumed(), nullptr);
    const xPId sender = Consumed()->sender;
    EXPECT_EQ(sender.globalNode, 77);
    EXPECT_EQ(PIdSerial(sender), 5);
    // A reply to it goes to the environment, and its text names the same identity.
    xTextBuffer text = NewTextBuffer(16);
    // The bus form is switched on only around the write and switched off again, because the
    // fixture's other checks expect the monitor's notation.
    MonitorSettings.notation.pidBusForm = 1;
    WritePIdText(text, sender);
    MonitorSettings.notation.pidBusForm = 0;
    EXPECT_STREQ(TextBufferText(text), "77 5");
    FreeTextBuffer(&text);
}

// A QUIM text starts with a status, then a channel into the system (matched ignoring case), then
// the signal text as the environment sends it.
TEST_F(SignalExchangeTest, AQuimTextNamesItsChannelAfterTheStatus)
{
    InjectSignalFromText("0 CIN sigIn 0 0 0 0 3 0 0", 1);
    ASSERT_NE(Consumed(), nullptr);
    EXPECT_EQ(AsSigIn(Consumed())->count, 3);
    for (const char* text : {"0 cOut sigIn 0 0 0 0 3 0 0", "0 sigIn 0 0 0 0 3 0 0", "0"}) {
        // Cleared each round so a delivery from an earlier text cannot hide a drop.
        ping->signalToConsume = nullptr;
        InjectSignalFromText(text, 1);
        EXPECT_EQ(Consumed(), nullptr) << text;
    }
}

// Decoding a signal uses the same lexer as the command line; the line being read must be restored
// so the next token is still "count".
TEST_F(SignalExchangeTest, TheLineBeingReadIsBackAfterASignalArrives)
{
    BeginTextInput("Examine-Variable count");
    char token[kTokenTextSize];
    ASSERT_EQ(ReadToken(token), xTokenName);
    InjectSignalFromText("sigIn 0 0 0 0 1 0 0", 0);
    EXPECT_NE(Consumed(), nullptr);
    EXPECT_EQ(CommandLine.textInput.on, 1);
    ASSERT_EQ(ReadToken(token), xTokenName);
    EXPECT_STREQ(token, "count");
    EndTextInput();
}

// ---- Sending, with the simulator on the test broker.

class SignalsOnBus : public SignalExchangeTest {
protected:
    // mark skips whatever joining the bus printed, so Printed holds only the test's own output.
    void SetUp() override
    {
        SignalExchangeTest::SetUp();
        bus.Join();
        mark = Console().size();
    }
    void TearDown() override
    {
        bus.Leave();
        SignalExchangeTest::TearDown();
    }

    // sigOut from Ping to the environment with its two parameters.
    xSignalRecord* Outgoing(std::int32_t count)
    {
        // Parameters are written through AsSigIn, the same view the tests use to read sigIn's
        // count and who.
        xSignalRecord* signal = AllocateSignal(&sys->sigOut, xKernel.xEnvPId, ping->Self);
        AsSigIn(signal)->count = count;
        AsSigIn(signal)->who = ping->Self;
        return signal;
    }

    // What was printed since the simulator joined the bus.
    std::string Printed() { return Console().substr(mark); }

    testbus::BusSession bus;
    std::size_t mark = 0;
};

// Receiver "0 0" is the environment; Ping appears twice, as sender and as who. The bus notation is
// switched off again afterwards.
TEST_F(SignalsOnBus, TheEnvironmentToolGetsABroadcastInTheMonitorsNotation)
{
    FakeTool environment(bus.broker.Port(), 27000);
    ToolBus.environmentHandling = 1;
    SendSignalToEnvironment(Outgoing(42), &sys->cOut.head);
    BusFrame frame;
    ASSERT_TRUE(environment.WaitForMessage(26001, kPatienceMs, &frame));
    EXPECT_EQ(FrameText(frame), "sigOut 0 0 " + PingPId() + " 42 " + PingPId());
    EXPECT_EQ(MonitorSettings.notation.pidBusForm, 0);
    EXPECT_EQ(Printed(), "");
}

// Only the prefix is checked, because the parameter text depends on the ASN.1 setting; that
// setting is left as the test set it, and the test-tool notation is switched off again.
TEST_F(SignalsOnBus, QuimGetsItsChannelsSignalsInTheTestToolNotation)
{
    FakeTool quim(bus.broker.Port(), 42000);
    quim.AnswerRequests({42103});
    ToolBus.testToolHandling = 1;
    MonitorSettings.notation.asn1Notation = 1;
    SendSignalToEnvironment(Outgoing(-3), &sys->cOut.head);
    BusFrame frame;
    ASSERT_TRUE(quim.WaitForMessage(42103, kPatienceMs, &frame));
    EXPECT_EQ(FrameText(frame).rfind("cOut sigOut 0 0 " + PingPId() + " ", 0), 0u) << FrameText(frame);
    EXPECT_EQ(MonitorSettings.notation.asn1Notation, 1);
    EXPECT_EQ(MonitorSettings.notation.testToolNotation, 0);
    EXPECT_EQ(Printed(), "");
}

// At first cOut is not listed, so the signal goes to the environment tool; listing cIn also lists
// cOut, so the second signal goes to QUIM.
TEST_F(SignalsOnBus, WithBothHandlingsOnlyListedChannelsGoToQuim)
{
    FakeTool quim(bus.broker.Port(), 42000);
    FakeTool environment(bus.broker.Port(), 27000);
    quim.AnswerRequests({42103});
    ToolBus.testToolHandling = 1;
    ToolBus.environmentHandling = 1;
    SendSignalToEnvironment(Outgoing(1), &sys->cOut.head);
    ASSERT_TRUE(environment.WaitForMessage(26001, kPatienceMs));
    AddQuimChannel(&sys->cIn);  // the other direction lists cOut too
    SendSignalToEnvironment(Outgoing(2), &sys->cOut.head);
    ASSERT_TRUE(quim.WaitForMessage(42103, kPatienceMs));
}

// With no tool answering as QUIM, the request fails, the handling is turned off for later signals
// and the reason is printed.
TEST_F(SignalsOnBus, QuimThatIsNotThereSwitchesTestToolHandlingOff)
{
    ToolBus.testToolHandling = 1;
    SendSignalToEnvironment(Outgoing(1), &sys->cOut.head);
    EXPECT_EQ(ToolBus.testToolHandling, 0);
    EXPECT_EQ(Printed(), "\nNo contact with QUIM.\nContinuing without QUIM communication.\n");
}

// A nonzero status in QUIM's answer gives two report lines naming the signal.
TEST_F(SignalsOnBus, AQuimRefusalIsReported)
{
    FakeTool quim(bus.broker.Port(), 42000);
    quim.AnswerRequest(42103, "1 refused");
    ToolBus.testToolHandling = 1;
    SendSignalToEnvironment(Outgoing(1), &sys->cOut.head);
    EXPECT_EQ(Printed(), "Error while sending signal to QUIM.\nError in connection with QUIM for SDL signal sigOut\n");
}

// connected is restored at once so the teardown's leave runs as usual.
TEST_F(SignalsOnBus, WithoutTheBusTheSignalDisappearsSilently)
{
    ToolBus.environmentHandling = 1;
    ToolBus.connected = 0;
    SendSignalToEnvironment(Outgoing(1), &sys->cOut.head);
    ToolBus.connected = 1;
    EXPECT_EQ(Printed(), "");
}

TEST_F(SignalsOnBus, TheKernelHandsEnvironmentSignalsToTheBusAndTheBusHandsTextsToTheKernel)
{
    FakeTool environment(bus.broker.Port(), 27000);
    ToolBus.environmentHandling = 1;
    // OutputSignal reports the environment as the fate when the bus takes the signal.
    EXPECT_EQ(OutputSignal(Outgoing(9), nullptr), xOutputFate::Environment) << Printed();
    BusFrame frame;
    ASSERT_TRUE(environment.WaitForMessage(26001, kPatienceMs, &frame));
    EXPECT_EQ(FrameText(frame).rfind("sigOut 0 0 ", 0), 0u);
    environment.Send(ToolBus.ownClientId, 26001, "sigIn 0 0 0 0 11 0 0");
    // Each pass polls once and sleeps 10 ms only if nothing was delivered, which bounds the wait
    // by about kPatienceMs.
    for (int i = 0; i < kPatienceMs / 10 && Consumed() == nullptr; ++i) {
        PollToolBus();
        if (Consumed() == nullptr) usleep(10000);
    }
    ASSERT_NE(Consumed(), nullptr);
    EXPECT_EQ(AsSigIn(Consumed())->count, 11);
}

}  // namespace

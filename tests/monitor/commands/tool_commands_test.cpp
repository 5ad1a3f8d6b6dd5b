// Tool commands: environment and QUIM handling, user interfaces, the editor, the source line and the directory conversion.
#include "trace_fixture.h"

#include "monitor/commands/bus_links.h"
#include "monitor/commands/tool_commands.h"
#include "runtime/kernel/kernel_hooks.h"

#include <vector>

namespace {

// The tool-bus link as these commands see it.
struct FakeLink {
    // Nonzero while the link counts as connected; the commands print the no-connection line
    // otherwise.
    int connected = 0;
    int environment = 0;
    int testTool = 0;
    // Returned by addQuimChannel; 0 is what the link gives for a channel listed already.
    int addResult = 1;
    std::int32_t uiClient = 0;
    std::int32_t simUIClient = 0;
    int uiAttached = 0;
    // Hook calls in order, so tests can check both which calls happened and their sequence.
    std::vector<std::string> calls;
    std::string uiText;  // what the sink sent to an attached user interface
};

// The hooks below are captureless lambdas, so the state they read and write has to live in this
// global.
FakeLink gLink;

void InstallFakeLink()
{
    // Starting from a fresh link drops the calls and flags left by an earlier case.
    gLink = FakeLink{};
    ToolCommandLinks.isConnected = [] { return gLink.connected != 0; };
    ToolCommandLinks.isEnvironmentHandlingOn = [] { return gLink.environment != 0; };
    ToolCommandLinks.setEnvironmentHandling = [](int on) { gLink.environment = on; };
    ToolCommandLinks.isTestToolHandlingOn = [] { return gLink.testTool != 0; };
    ToolCommandLinks.setTestToolHandling = [](int on) { gLink.testTool = on; };
    ToolCommandLinks.addQuimChannel = [](xSymbolNode* channel) {
        gLink.calls.push_back(std::string("add ") + channel->name);
        return gLink.addResult;
    };
    ToolCommandLinks.startEnvironmentUI = [] { return gLink.uiClient; };
    ToolCommandLinks.startSimUI = [] {
        gLink.calls.push_back("start SimUI");
        return gLink.simUIClient;
    };
    xHooks.PollToolBus = [] { gLink.calls.push_back("poll"); };
    xHooks.IsUserInterfaceAttached = [] { return gLink.uiAttached != 0; };
    xHooks.SendOutputToUI = [](const char* text) { gLink.uiText += text; };
    MonitorBusLinks.sendReadyToUI = [] { gLink.calls.push_back("ready"); };
    SymbolHookLinks.ShowReference = [](const char* reference) { gLink.calls.push_back(reference); };
}

class ToolCommandTest : public trace_test::TracedQuorvexTest {
protected:
    void SetUp() override
    {
        TracedQuorvexTest::SetUp();
        // A test starts without the fake links, which the no-links test relies on.
        ResetToolCommandLinks();
        // Taking the console once here drops whatever setup printed, so Run returns only the
        // command's own output.
        TakeConsole();
    }

    void TearDown() override
    {
        // The input stream is detached before the file is closed.
        ResetCommandInput();
        if (input_ != nullptr) std::fclose(input_);
        ResetToolCommandLinks();
        ResetTerminalHooks();
        ResetMonitorBusLinks();
        TracedQuorvexTest::TearDown();
    }

    // Each call replaces the input with a new stream holding the typed text, closing the previous
    // one. It runs the handler and takes the console text it wrote.
    std::string Run(xCommandHandler handler, const std::string& typed = "\n")
    {
        ResetCommandInput();
        if (input_ != nullptr) std::fclose(input_);
        input_ = StreamWith(typed);
        SetCommandInputStream(input_);
        handler(nullptr, "");
        return TakeConsole();
    }

    std::FILE* input_ = nullptr;
};

constexpr const char* kNoConnection = "No connection with the Velomux\n";
constexpr const char* kBoth =
    "You cannot have both QUIM communication and communicating\nsimulation at the same time\n";

struct HandlingCase {
    xCommandHandler handler;
    int connected;
    int environment;
    int testTool;
    const char* printed;
    int environmentAfter;
    int testToolAfter;
};

TEST_F(ToolCommandTest, EnvironmentAndQuimHandlingAreNeverOnTogether)
{
    // Starting either handling while the other is on prints kBoth and changes neither flag.
    // Without a connection, no flag changes either: a stop with no connection leaves the
    // environment on.
    const HandlingCase cases[] = {
        {CmdStartSdlEnv, 0, 0, 0, kNoConnection, 0, 0},
        {CmdStartSdlEnv, 1, 0, 0, "Handling of SDL environment started\n", 1, 0},
        {CmdStartSdlEnv, 1, 1, 0, "Handling of SDL environment already on\n", 1, 0},
        {CmdStartSdlEnv, 1, 0, 1, kBoth, 0, 1},
        {CmdStopSdlEnv, 1, 1, 0, "Handling of SDL environment stopped\n", 0, 0},
        {CmdStopSdlEnv, 1, 0, 0, "Handling of SDL environment already off\n", 0, 0},
        {CmdStopSdlEnv, 0, 1, 0, kNoConnection, 1, 0},
        {CmdStartQuimCom, 1, 0, 0, "Handling of QUIM communication started\n", 0, 1},
        {CmdStartQuimCom, 1, 0, 1, "Handling of QUIM communication already on\n", 0, 1},
        {CmdStartQuimCom, 1, 1, 0, kBoth, 1, 0},
        {CmdStartQuimCom, 0, 0, 0, kNoConnection, 0, 0},
        {CmdStopQuimCom, 1, 0, 1, "Handling of QUIM communication stopped\n", 0, 0},
        {CmdStopQuimCom, 1, 0, 0, "Handling of QUIM communication already off\n", 0, 0},
        {CmdStopQuimCom, 0, 0, 1, kNoConnection, 0, 1},
    };
    for (const HandlingCase& c : cases) {
        // Every case starts from a fresh link, so the flags set by one case do not leak into the
        // next.
        InstallFakeLink();
        gLink.connected = c.connected;
        gLink.environment = c.environment;
        gLink.testTool = c.testTool;
        EXPECT_EQ(Run(c.handler), c.printed) << c.printed;
        EXPECT_EQ(gLink.environment, c.environmentAfter) << c.printed;
        EXPECT_EQ(gLink.testTool, c.testToolAfter) << c.printed;
    }
}

TEST_F(ToolCommandTest, CallingTheEnvironmentPollsTheBusOnce)
{
    InstallFakeLink();
    // Without a connection, the bus is not polled at all; once connected, exactly one poll is
    // made.
    EXPECT_EQ(Run(CmdCallSdlEnv), kNoConnection);
    EXPECT_TRUE(gLink.calls.empty());
    gLink.connected = 1;
    EXPECT_EQ(Run(CmdCallSdlEnv), "Checking for incoming signals from the Velomux\n");
    EXPECT_EQ(gLink.calls, std::vector<std::string>{"poll"});
}

TEST_F(ToolCommandTest, QuimChannelSwitchesBothHandlingsOnForAnEnvironmentChannel)
{
    InstallFakeLink();
    gLink.connected = 1;
    // The link accepts the channel, so both handlings start, QUIM communication first, and the
    // channel is added once.
    EXPECT_EQ(Run(CmdQuimChannel, "ThisWayOrTheHighway\n"),
              "Handling of QUIM communication started\nHandling of SDL environment started\n");
    EXPECT_EQ(gLink.calls, std::vector<std::string>{"add ThisWayOrTheHighway"});
    EXPECT_EQ(gLink.environment + gLink.testTool, 2);

    // A channel listed already: the link has said so, nothing is switched.
    InstallFakeLink();
    gLink.connected = 1;
    gLink.addResult = 0;
    // With addResult 0, nothing is printed and both flags stay off.
    EXPECT_EQ(Run(CmdQuimChannel, "ThisWayOrTheHighway\n"), "");
    EXPECT_EQ(gLink.environment + gLink.testTool, 0);

    // Channels inside the system are not seen from the environment.
    InstallFakeLink();
    gLink.connected = 1;
    // An inner channel name is not found, and addQuimChannel is never called.
    EXPECT_EQ(Run(CmdQuimChannel, "ProducerDongle\n"), "Name was not found: ProducerDongle\n");
    EXPECT_TRUE(gLink.calls.empty());
}

TEST_F(ToolCommandTest, UserInterfacesSayWhetherTheyStarted)
{
    InstallFakeLink();
    gLink.connected = 1;
    // A client of 0 from startEnvironmentUI counts as a failed start; 17 counts as started.
    EXPECT_EQ(Run(CmdStartUI), "Starting UI...\nError during start up of UI\n");
    gLink.uiClient = 17;
    EXPECT_EQ(Run(CmdStartUI), "Starting UI...\nUI is started\n");

    EXPECT_EQ(Run(CmdStartSimUI), "SimUI could not be started\n");
    gLink.simUIClient = 18;
    gLink.calls.clear();
    // A nonzero SimUI client is started and then told it is ready, in that order.
    EXPECT_EQ(Run(CmdStartSimUI), "SimUI started\n");
    EXPECT_EQ(gLink.calls, (std::vector<std::string>{"start SimUI", "ready"}));
    gLink.uiAttached = 1;
    gLink.calls.clear();
    // With a user interface attached, the "already started" text reaches it through
    // SendOutputToUI. SimUI is neither started nor signalled.
    Run(CmdStartSimUI);
    EXPECT_EQ(gLink.uiText, "SimUI already started\n");
    EXPECT_TRUE(gLink.calls.empty());
}

// Until the tool links are filled in, the commands behave as on a simulator that is not connected.
TEST_F(ToolCommandTest, WithoutToolLinksNothingClaimsSuccess)
{
    // SetUp reset the links and InstallFakeLink is never called here, so each of these prints the
    // no-connection line.
    for (xCommandHandler handler :
         {CmdStartSdlEnv, CmdStopSdlEnv, CmdCallSdlEnv, CmdStartQuimCom, CmdStopQuimCom, CmdQuimChannel, CmdStartUI})
        EXPECT_EQ(Run(handler), kNoConnection);
    EXPECT_EQ(Run(CmdStartSimUI), "SimUI could not be started\n");
    EXPECT_EQ(Run(CmdConnectToEditor), "");
    // Both editor commands print nothing without links.
    EXPECT_EQ(Run(CmdDisconnectEditor), "");
}

TEST_F(ToolCommandTest, TheEditorIsConnectedAndLetGoThroughTheLink)
{
    InstallFakeLink();
    // A client of 0 means the editor did not connect, and nothing is printed.
    ToolCommandLinks.connectToEditor = [] { return std::int32_t{0}; };
    EXPECT_EQ(Run(CmdConnectToEditor), "");
    ToolCommandLinks.connectToEditor = [] { return std::int32_t{23}; };
    EXPECT_EQ(Run(CmdConnectToEditor), "Editor connected\n");
    ToolCommandLinks.disconnectEditor = [](int silent) {
        gLink.calls.push_back("disconnect " + std::to_string(silent));
    };
    EXPECT_EQ(Run(CmdDisconnectEditor), "");
    // The disconnect command asks the link for a disconnect that is not silent.
    EXPECT_EQ(gLink.calls, std::vector<std::string>{"disconnect 0"});
}

struct SourceLineCase {
    const char* file;
    int line;
    int between;
    const char* printed;
    const char* shown;
};

TEST_F(ToolCommandTest, TheSourceLineIsPrintedAndShownAsATextReference)
{
    // A null file prints "No transition started" and shows nothing. Otherwise the file and line
    // are printed and sent on as a TEXT reference. Between transitions, two extra lines come
    // first.
    const SourceLineCase cases[] = {
        {nullptr, 0, 1, "No transition started\n", nullptr},
        {"FinalQuorvex.c", 4326, 0, "C-File: FinalQuorvex.c, Line: 4326\n", "#ZYTREF(TEXT,FinalQuorvex.c,4326)"},
        {"q.c", 7, 1,
         "Between transitions.\nLast operation was Nextstate or Stop that follows after position:\nC-File: q.c, Line: 7\n",
         "#ZYTREF(TEXT,q.c,7)"},
    };
    for (const SourceLineCase& c : cases) {
        InstallFakeLink();
        RunPosition.CurrentSourceFile = c.file;
        RunPosition.CurrentSourceLine = c.line;
        RunPosition.BetweenTransitions = c.between;
        EXPECT_EQ(Run(CmdShowCLineNumber), c.printed);
        EXPECT_EQ(gLink.calls, c.shown != nullptr ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
    }
    // RunPosition is global, so it is reset after the last case.
    ResetRunPosition();
}

TEST_F(ToolCommandTest, GrConversionKeepsShowsAndRemovesThePair)
{
    // The steps share one conversion pair and must run in order. "-" shows the pair; a name and
    // value set it, with ' or " both accepted and shown as ". An empty name removes the pair. "["
    // as the first answer cancels silently; as the second answer it keeps the pair and shows it.
    const struct {
        const char* typed;
        const char* printed;
    } steps[] = {
        {"-\n", "No conversion\n"},
        {"'/diagrams' \"/home/me/diagrams\"\n", "\"/diagrams\" = \"/home/me/diagrams\"\n"},
        {"-\n", "\"/diagrams\" = \"/home/me/diagrams\"\n"},
        // A bad second answer keeps the pair.
        {"\"/other\" (\n", "Conversion value should start with ' or \"\n\"/diagrams\" = \"/home/me/diagrams\"\n"},
        {"\"/other\" -\n", "Conversion value should start with ' or \"\n\"/diagrams\" = \"/home/me/diagrams\"\n"},
        {"\"/other\" [\n", "\"/diagrams\" = \"/home/me/diagrams\"\n"},
        {"[\n", ""},
        {"(\n", "Conversion value should start with ' or \"\n"},
        {"names env\n", "\"names\" = \"env\"\n"},
        {"\"\" '/to'\n", "Removed conversion\nNo conversion\n"},
        {"-\n", "No conversion\n"},
    };
    for (const auto& step : steps)
        EXPECT_EQ(Run(CmdGrConversion, step.typed), step.printed) << step.typed;
}

}  // namespace

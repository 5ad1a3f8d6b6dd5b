// Commands that reach other tools or show where the simulation is: environment and QUIM handling, the user
// interfaces and the SDL editor, the generated source line, and the directory conversion of references.
#include "monitor/commands/tool_commands.h"

#include "monitor/commands/bus_links.h"
#include "monitor/control/symbol_hooks.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/prompts.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/scheduler.h"

#include <cstring>
#include <string>

namespace {

// The conversion pair while no tool link keeps it.
struct xStandAloneConversion {
    // Set only by KeepConversion. from and to mean something only while present is true, and they
    // are copies, so the caller's strings may go away afterwards.
    bool present = false;
    std::string from;
    std::string to;
};
// Lives until ResetToolCommandLinks clears it. Only the default setGrConversion reads or writes
// it.
xStandAloneConversion StandAloneConversion;

// The stand-alone setGrConversion. With set 0 it only shows the pair. With set 1 and from "" (a
// quoted '' answer) it clears the pair and says so. With set 1 and from "src" it keeps ("src",
// to). The pair is shown last in every case, so a removal prints "Removed conversion" and then "No
// conversion".
void KeepConversion(int set, const char* from, const char* to)
{
    xStandAloneConversion& pair = StandAloneConversion;
    if (set && from[0] == '\0') {
        pair = {};
        PrintText("Removed conversion\n");
    } else if (set) {
        pair = {true, from, to};
    }
    if (pair.present)
        PrintFormatted("\"%s\" = \"%s\"\n", pair.from.c_str(), pair.to.c_str());
    else
        PrintText("No conversion\n");
}

// The entries follow the field order of xToolCommandLinks. The unary plus turns each capture-less
// lambda into a plain function pointer, so the table can be constexpr. Only setGrConversion does
// real work here.
constexpr xToolCommandLinks kWithoutToolLinks = {
    +[] { return false; },
    +[] { return false; },
    +[](int) {},
    +[] { return false; },
    +[](int) {},
    +[](xSymbolNode*) { return 0; },
    +[]() -> std::int32_t { return 0; },
    +[]() -> std::int32_t { return 0; },
    +[]() -> std::int32_t { return 0; },
    +[](int) {},
    KeepConversion,
};

// Gate for the bus commands. It prints the no-connection message itself, so callers just return
// Stay on false.
bool IsConnected()
{
    if (ToolCommandLinks.isConnected()) return true;
    PrintText("No connection with the Velomux\n");
    return false;
}

// The environment's signals cannot go both to QUIM and to the environment tool.
void RefuseBothHandlings()
{
    PrintText("You cannot have both QUIM communication and communicating\n");
    PrintText("simulation at the same time\n");
}

// Switches the handling on without looking at the test tool handling; the callers decide whether
// both may be on.
void StartEnvironmentHandling()
{
    ToolCommandLinks.setEnvironmentHandling(1);
    PrintText("Handling of SDL environment started\n");
}

void StartTestToolHandling()
{
    ToolCommandLinks.setTestToolHandling(1);
    PrintText("Handling of QUIM communication started\n");
}

// How an answer of "GR-Conversion" reads.
enum class xConversionAnswer { Text, Unchanged, Abandoned, Illegal };

// Reads one answer into text, prompting if needed. Quoted string tokens still hold their quotes,
// so the first and last characters are cut: 'abc' (5 characters) gives abc, and '' gives the empty
// string, which later removes the pair. A name is taken as typed and the env keyword as "env". "-"
// keeps the pair, and "[" abandons silently.
xConversionAnswer ReadConversionText(const char* prompt, std::string* answer)
{
    char text[kTokenTextSize];
    const xToken token = ReadPromptedToken(prompt, nullptr, text);
    const std::size_t length = std::strlen(text);
    switch (token) {
    case xTokenString:
    case xTokenCharString:
        *answer = length >= 2 ? std::string(text + 1, length - 2) : std::string();
        return xConversionAnswer::Text;
    case xTokenName:
        *answer = text;
        return xConversionAnswer::Text;
    case xTokenEnv:
        *answer = "env";
        return xConversionAnswer::Text;
    case xTokenMinus:
        return xConversionAnswer::Unchanged;
    case xTokenLeftBracket:
        return xConversionAnswer::Abandoned;
    default:
        return xConversionAnswer::Illegal;
    }
}

// With set 0 the link only shows the current pair.
void ShowConversionUnchanged() { ToolCommandLinks.setGrConversion(0, "", ""); }

void RefuseConversionValue() { PrintText("Conversion value should start with ' or \"\n"); }

}  // namespace

xToolCommandLinks ToolCommandLinks = kWithoutToolLinks;

void ResetToolCommandLinks()
{
    ToolCommandLinks = kWithoutToolLinks;
    StandAloneConversion = {};
}

xCommandOutcome CmdStartSdlEnv(const xCommandNode*, const char*)
{
    if (!IsConnected()) return xCommandOutcome::Stay;
    // The already-on check comes first. With the environment handling on, the message is "already
    // on" whatever the test tool handling is.
    if (ToolCommandLinks.isEnvironmentHandlingOn())
        PrintText("Handling of SDL environment already on\n");
    else if (ToolCommandLinks.isTestToolHandlingOn())
        RefuseBothHandlings();
    else
        StartEnvironmentHandling();
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdStopSdlEnv(const xCommandNode*, const char*)
{
    if (!IsConnected()) return xCommandOutcome::Stay;
    if (!ToolCommandLinks.isEnvironmentHandlingOn()) {
        PrintText("Handling of SDL environment already off\n");
        return xCommandOutcome::Stay;
    }
    ToolCommandLinks.setEnvironmentHandling(0);
    PrintText("Handling of SDL environment stopped\n");
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdCallSdlEnv(const xCommandNode*, const char*)
{
    if (!IsConnected()) return xCommandOutcome::Stay;
    PrintText("Checking for incoming signals from the Velomux\n");
    // Any signals found are handled inside the poll; the command itself only announces it.
    xHooks.PollToolBus();
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdStartQuimCom(const xCommandNode*, const char*)
{
    if (!IsConnected()) return xCommandOutcome::Stay;
    if (ToolCommandLinks.isTestToolHandlingOn())
        PrintText("Handling of QUIM communication already on\n");
    else if (ToolCommandLinks.isEnvironmentHandlingOn())
        RefuseBothHandlings();
    else
        StartTestToolHandling();
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdStopQuimCom(const xCommandNode*, const char*)
{
    if (!IsConnected()) return xCommandOutcome::Stay;
    if (!ToolCommandLinks.isTestToolHandlingOn()) {
        PrintText("Handling of QUIM communication already off\n");
        return xCommandOutcome::Stay;
    }
    ToolCommandLinks.setTestToolHandling(0);
    PrintText("Handling of QUIM communication stopped\n");
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdQuimChannel(const xCommandNode*, const char*)
{
    if (!IsConnected()) return xCommandOutcome::Stay;
    int defaulted = 0;
    // Seen from the environment, only the channels that meet it are found and listed.
    xSymbolNode* channel = ReadSymbolName("Channel name : ", MaskOf(xChannelEC), &SymbolTableRoot.head, &defaulted, 0,
                                          HeadOf(xKernel.xEnvProcessNode));
    // A null channel means the name prompt found nothing or was abandoned. A 0 from addQuimChannel
    // means the channel was already listed and the link has said so. In both cases neither
    // handling is touched.
    if (channel == nullptr || ToolCommandLinks.addQuimChannel(channel) == 0) return xCommandOutcome::Stay;
    // Both handlings go on together here, past the either-or check of the Start commands.
    StartTestToolHandling();
    StartEnvironmentHandling();
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdStartUI(const xCommandNode*, const char*)
{
    if (!IsConnected()) return xCommandOutcome::Stay;
    PrintText("Starting UI...\n");
    PrintText(ToolCommandLinks.startEnvironmentUI() != 0 ? "UI is started\n" : "Error during start up of UI\n");
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdStartSimUI(const xCommandNode*, const char*)
{
    // No bus connection check is made here; an attached user interface is enough to refuse a
    // second start.
    if (xHooks.IsUserInterfaceAttached()) {
        PrintText("SimUI already started\n");
        return xCommandOutcome::Stay;
    }
    if (ToolCommandLinks.startSimUI() == 0) {
        PrintText("SimUI could not be started\n");
        return xCommandOutcome::Stay;
    }
    // Reached only after a non-zero client id, so the ready message goes to a started interface.
    MonitorBusLinks.sendReadyToUI();
    PrintText("SimUI started\n");
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdConnectToEditor(const xCommandNode*, const char*)
{
    // A zero client id prints nothing here.
    if (ToolCommandLinks.connectToEditor() != 0) PrintText("Editor connected\n");
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdDisconnectEditor(const xCommandNode*, const char*)
{
    ToolCommandLinks.disconnectEditor(0);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdShowCLineNumber(const xCommandNode*, const char*)
{
    // Null until a transition has started. The file and line then stay on the last position, which
    // BetweenTransitions marks as lying after a Nextstate or Stop.
    const char* file = RunPosition.CurrentSourceFile;
    if (file == nullptr) {
        PrintText("No transition started\n");
        return xCommandOutcome::Stay;
    }
    if (RunPosition.BetweenTransitions)
        PrintText("Between transitions.\nLast operation was Nextstate or Stop that follows after position:\n");
    const long line = RunPosition.CurrentSourceLine;
    PrintFormatted("C-File: %s, Line: %ld\n", file, line);
    const std::string reference = "#ZYTREF(TEXT," + std::string(file) + "," + std::to_string(line) + ")";
    SymbolHookLinks.ShowReference(reference.c_str());
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdGrConversion(const xCommandNode*, const char*)
{
    std::string from;
    // "-" as the first answer shows the pair unchanged, "[" ends without output, and anything else
    // that is not text is refused.
    switch (ReadConversionText("From string : ", &from)) {
    case xConversionAnswer::Text:
        break;
    case xConversionAnswer::Unchanged:
        ShowConversionUnchanged();
        return xCommandOutcome::Stay;
    case xConversionAnswer::Abandoned:
        return xCommandOutcome::Stay;
    case xConversionAnswer::Illegal:
        RefuseConversionValue();
        return xCommandOutcome::Stay;
    }
    std::string to;
    const xConversionAnswer second = ReadConversionText("To string : ", &to);
    // Only two text answers change the pair; the link copies both strings.
    if (second == xConversionAnswer::Text) {
        ToolCommandLinks.setGrConversion(1, from.c_str(), to.c_str());
        return xCommandOutcome::Stay;
    }
    // A "-" as the second answer is refused too, since only the first answer may keep the pair. An
    // abandoned second answer skips the message. Either way the unchanged pair is shown.
    if (second != xConversionAnswer::Abandoned) RefuseConversionValue();
    ShowConversionUnchanged();
    return xCommandOutcome::Stay;
}

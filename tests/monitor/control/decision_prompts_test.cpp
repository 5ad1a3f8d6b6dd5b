// The paths of an informal decision and of a decision with ANY chosen at the "Enter path : " prompt, with the
// simulator run end to end on a small system, and the prompt's end of a tool's request text.
#include "decision_fixture.h"

#include <functional>
#include <string>

#include "monitor/control/decision_prompts.h"
#include "monitor/lookup/monitor_globals.h"
#include "runtime/host/command_input.h"
#include "runtime/host/output_sink.h"

namespace {

using decision_test::DecisionPromptTest;

const std::string kWelcome = "\nWelcome to the SDL SIMULATOR. Simulating system Weather.\n";
const std::string kPrompt = "\nCommand : ";
const std::string kTransitionStart =
    "\n*** TRANSITION START\n*      PId    : Chooser:1\n*      State  : start state \n*      Now    : 0.0000\n";
const std::string kInformal = "Informal decision: 'Is it raining?'\n'yes'  1\n'no'  2\n";
const std::string kAny = "Decision with ANY\n1   go\n1 ? show\n2   go\n2 ? show\n";
const std::string kPathPrompt = "Enter path : ";
const std::string kAnswers = "1 /* \"yes\" */ \n2 /* \"no\" */ : ";
const std::string kPaths = "1 2 : ";
// The stop after "break", with the status block of the ready queue's head, the chooser still in its transition.
const std::string kInterrupted =
    "\nExecution interrupted by user\nPId    : Chooser:1\nState  : start state*\nNow    : 0.0000\n";
const std::string kTerminated = "Simulation terminated\n";
const std::string kReadyQueueInTransition =
    "Entry PId                         State                Signals  Signal instance\n"
    "1     Chooser:1                   start state*         0        -\n";

std::string Nextstate(const char* state) { return std::string("*** NEXTSTATE  ") + state + "\n"; }

// The first stop, "Next-Transition" typed, and the start transition up to its first question.
std::string UpToInformal() { return kWelcome + kPrompt + kTransitionStart + kInformal + kPathPrompt; }
// The end of the start transition in a state, the next stop and "Exit".
std::string EndsIn(const char* state) { return Nextstate(state) + kPrompt + kTerminated; }

// The SDL editor is shown as a line of its own, so that a transcript shows where it was asked.
void ShowInEditor(const char* reference) { PrintFormatted("[editor shows %s]\n", reference); }

class DecisionTranscriptTest;

struct TranscriptCase {
    const char* title;
    std::string typed;
    std::string expected;
    // What the case sets up before the run, if anything.
    std::function<void(DecisionTranscriptTest&)> arrange = nullptr;
};

class DecisionTranscriptTest : public DecisionPromptTest {
protected:
    void SetUp() override
    {
        DecisionPromptTest::SetUp();
        SymbolHookLinks.ShowReference = ShowInEditor;
    }

public:
    void SetGrLevel(std::int32_t level) { system_.process.grTraceLevel = level; }
    void WriteAnswers(const std::string& text) { WriteFile("answers.com", text); }

    void Check(const TranscriptCase& c)
    {
        if (c.arrange) c.arrange(*this);
        EXPECT_EQ(Transcript(c.typed), c.expected) << c.title;
    }
};

const TranscriptCase kChosenPaths[] = {
    {"'no' ends in Dry without the second decision", "Next-Transition\n2\nExit\n", UpToInformal() + EndsIn("Dry")},
    {"'yes', then ANY path 1 ends in Wet", "Next-Transition\n1\n1\nExit\n",
     UpToInformal() + kAny + kPathPrompt + EndsIn("Wet")},
    {"'yes', then ANY path 2 ends in Damp", "Next-Transition\n1\n2\nExit\n",
     UpToInformal() + kAny + kPathPrompt + EndsIn("Damp")},
    {"text after the path is dropped with its line", "Next-Transition\n1 more words\n2\nExit\n",
     UpToInformal() + kAny + kPathPrompt + EndsIn("Damp")},
    {"an abbreviation of break is no break", "Next-Transition\n1 brea\n2\nExit\n",
     UpToInformal() + kAny + kPathPrompt + EndsIn("Damp")},
};

TEST_F(DecisionTranscriptTest, ValidAnswerTakesTheChosenPath)
{
    for (const TranscriptCase& c : kChosenPaths)
        Check(c);
}

const TranscriptCase kListings[] = {
    {"an empty line lists the answers", "Next-Transition\n\n2\nExit\n", UpToInformal() + kAnswers + EndsIn("Dry")},
    {"\"?\" lists the answers and drops the rest of its line", "Next-Transition\n? 1\n2\nExit\n",
     UpToInformal() + kAnswers + EndsIn("Dry")},
    {"each empty line or \"?\" lists again, without a new prompt", "Next-Transition\n\n?\n2\nExit\n",
     UpToInformal() + kAnswers + kAnswers + EndsIn("Dry")},
    {"the paths of a decision with ANY are listed by number", "Next-Transition\n1\n?\n\n2\nExit\n",
     UpToInformal() + kAny + kPathPrompt + kPaths + kPaths + EndsIn("Damp")},
    {"a path followed by \"?\" shows its first symbol and asks again", "Next-Transition\n2 ?\n1\n1 ?\n2\nExit\n",
     UpToInformal() + "ZYT reference: Chooser#5\n" + kPathPrompt + kAny + kPathPrompt + "ZYT reference: Chooser#6\n" +
         kPathPrompt + EndsIn("Damp")},
};

TEST_F(DecisionTranscriptTest, QuestionMarkOrEmptyLineListsThePaths)
{
    for (const TranscriptCase& c : kListings)
        Check(c);
}

struct BadAnswer {
    const char* answer;
    const char* message;
};

const BadAnswer kBadAnswers[] = {
    {"0", "Error in value, must be in range 1..2\n"},
    {"3", "Error in value, must be in range 1..2\n"},
    {"99999999999999999999", "Error in value, must be in range 1..2\n"},
    {"yes", "Error in value\n"},
    {"1x", "Error in value\n"},
    {"'1'", "Illegal value, must be in range 1..2\n"},
    {"-1", "Illegal value, must be in range 1..2\n"},
    {"null", "Illegal value, must be in range 1..2\n"},
};

TEST_F(DecisionTranscriptTest, BadAnswerIsReportedAndAskedAgain)
{
    for (const BadAnswer& bad : kBadAnswers) {
        // The rest of the bad answer's line is dropped: "1" would choose a path.
        const std::string typed = std::string("Next-Transition\n") + bad.answer + " 1\n2\nExit\n";
        EXPECT_EQ(Transcript(typed), UpToInformal() + bad.message + kPathPrompt + EndsIn("Dry")) << bad.answer;
    }
}

TEST_F(DecisionTranscriptTest, EndOfInputAtThePromptEndsTheProgram)
{
    EXPECT_EQ(Transcript("Next-Transition\n"), UpToInformal() + "End-Of-File found, terminating ...\n\n");
    EXPECT_EQ(Transcript("Next-Transition\n1\n"),
              UpToInformal() + kAny + kPathPrompt + "End-Of-File found, terminating ...\n\n");
}

const TranscriptCase kBreaks[] = {
    {"break stops before the chosen path, which the next step resumes",
     "Next-Transition\n1 break\nList-Ready-Queue\nNext-Transition\n2\nExit\n",
     UpToInformal() + kInterrupted + kPrompt + kReadyQueueInTransition + kPrompt + kAny + kPathPrompt + EndsIn("Damp")},
    {"break is matched in any letter case", "Next-Transition\n2 BREAK\nNext-Transition\nExit\n",
     UpToInformal() + kInterrupted + kPrompt + EndsIn("Dry")},
};

TEST_F(DecisionTranscriptTest, BreakAfterThePathStopsTheSimulationAfterTheDecision)
{
    for (const TranscriptCase& c : kBreaks)
        Check(c);
}

// Lines read from a command file are echoed; the prompt is printed all the same.
const TranscriptCase kCommandFiles[] = {
    {"a command file answers both decisions", "Include-File answers.com\nExit\n",
     kWelcome + kPrompt + kPrompt + "Next-Transition\n" + kTransitionStart + kInformal + kPathPrompt + "1\n" + kAny +
         kPathPrompt + "2 ?\nZYT reference: Chooser#7\n" + kPathPrompt + "2\n" + EndsIn("Damp"),
     [](DecisionTranscriptTest& t) { t.WriteAnswers("Next-Transition\n1\n2 ?\n2\n"); }},
    {"after a break the command file that answered goes on", "Include-File answers.com\nExit\n",
     kWelcome + kPrompt + kPrompt + "Next-Transition\n" + kTransitionStart + kInformal + kPathPrompt + "1 break\n" +
         kInterrupted + kPrompt + "List-Ready-Queue\n" + kReadyQueueInTransition + kPrompt + "Next-Transition\n" +
         kAny + kPathPrompt + "2\n" + EndsIn("Damp"),
     [](DecisionTranscriptTest& t) {
         t.WriteAnswers("Next-Transition\n1 break\nList-Ready-Queue\nNext-Transition\n2\n");
     }},
};

TEST_F(DecisionTranscriptTest, CommandFileAnswersThePrompt)
{
    for (const TranscriptCase& c : kCommandFiles)
        Check(c);
}

// The question and the paths print whatever the textual trace level; the editor shows the decision from GR
// level 1 on (the stops show their next symbol too).
const TranscriptCase kTraceLevels[] = {
    {"textual trace 0", "Set-Trace 0\nNext-Transition\n1\n1\nExit\n",
     kWelcome + kPrompt + "Default trace set to 0\n" + kPrompt + kInformal + kPathPrompt + kAny + kPathPrompt +
         kPrompt + kTerminated},
    {"GR trace 1", "Next-Transition\n1\n1\nExit\n",
     kWelcome + "[editor shows Chooser#0]\n" + kPrompt + kTransitionStart +
         "Informal decision: 'Is it raining?'\n[editor shows Chooser#3]\n'yes'  1\n'no'  2\n" + kPathPrompt +
         "Decision with ANY\n[editor shows Chooser#4]\n1   go\n1 ? show\n2   go\n2 ? show\n" + kPathPrompt +
         EndsIn("Wet"),
     [](DecisionTranscriptTest& t) { t.SetGrLevel(1); }},
};

TEST_F(DecisionTranscriptTest, TraceLinesAtTheirLevels)
{
    for (const TranscriptCase& c : kTraceLevels)
        Check(c);
}

// A tool's request text stands for the input: its end comes before a path was chosen and stays there, so
// the prompt gives up rather than asking for ever.
struct RequestCase {
    const char* request;
    int result;
    int chosen;
    const char* printed;
};

const RequestCase kRequests[] = {
    {"2", 1, 2, "Enter path : "},
    {"1 break", 1, 1, "Enter path : "},
    {"", 0, 0, "Enter path : "},
    {"?", 0, 0, "Enter path : 1 2 : "},
    {"abc", 0, 0, "Enter path : Error in value\nEnter path : "},
};

class DecisionRequestTest : public TerminalTest {
protected:
    void TearDown() override
    {
        EndTextInput();
        ClearInterruptRequest();
        ResetMonitorGlobals();
        TerminalTest::TearDown();
    }
};

TEST_F(DecisionRequestTest, EndOfRequestTextLeavesTheDecisionOpen)
{
    const int symbols[2] = {6, 7};
    for (const RequestCase& c : kRequests) {
        const std::size_t before = Console().size();
        BeginTextInput(c.request);
        int chosen = 0;
        EXPECT_EQ(AskDecisionPath(&chosen, 2, symbols, nullptr, 0), c.result) << c.request;
        EndTextInput();
        EXPECT_EQ(chosen, c.chosen) << c.request;
        EXPECT_EQ(Console().substr(before), c.printed) << c.request;
    }
}

TEST(DecisionHookDefaults, WithoutMonitorTheFirstPathIsTaken)
{
    ResetKernelHooks();
    int symbols[2] = {};
    const char* texts[2] = {};
    EXPECT_EQ(xHooks.ListDecisionAnswer(2, "Vno", 5, symbols, texts), 2);
    int chosen = 0;
    EXPECT_EQ(xHooks.AskDecisionPath(&chosen, 2, symbols, texts, 1), 1);
    EXPECT_EQ(chosen, 1);
}

}  // namespace

// MSC action lines: assignment values, informal texts and decisions with their quotes doubled or "..." past fifty
// characters, and the actions the kernel draws for a procedure's start and return and for a refused create. The
// lines are compared with a golden file, so that a change of their words is refreshed with the other golden files.
#include "msc_fixture.h"

#include "monitor/lookup/monitor_globals.h"
#include "runtime/host/host.h"
#include "runtime/kernel/create_stop.h"
#include "runtime/kernel/instances.h"

#include <functional>
#include <vector>

#include "support/golden_file.h"

namespace {

using msc_test::MscQuorvexTest;

// One action drawn by Producer:1, at symbol level 2.
struct ActionRow {
    const char* title;
    std::function<void()> draw;
};

// Each row's title and the line it drew, as the golden file holds them.
std::string DrawnLines(const std::vector<ActionRow>& rows)
{
    std::string text;
    for (const ActionRow& row : rows) {
        BeginMscLine();
        row.draw();
        text += std::string("-- ") + row.title + "\n" + std::string(MscLineText()) + "\n";
    }
    return text;
}

void AssignCharstring(xProcessInstance* instance, const std::string& characters)
{
    std::string value = "V" + characters;  // a Charstring's marker character first
    char* charstring = value.data();
    MscLogTaskAssignment(instance, "v := ", &charstring, &xCharstringDescriptor);
}

TEST_F(MscQuorvexTest, TaskAndDecisionTextsAreQuotedOrCutAtFiftyOneCharacters)
{
    const std::string fortyEight(48, 'x');  // with its two quotes the value text has 50 characters
    const std::string fortyNine(49, 'x');
    const std::string fifty(50, 'x');
    std::int32_t number = 42;
    xProcessInstance* producer = Producer(1);
    const std::vector<ActionRow> rows = {
        {"assigned Integer", [&] { MscLogTaskAssignment(producer, "v := ", &number, &xIntegerDescriptor); }},
        {"assigned Charstring with a quote", [&] { AssignCharstring(producer, "it's"); }},
        {"assigned value of 50 characters", [&] { AssignCharstring(producer, fortyEight); }},
        {"assigned value of 51 characters", [&] { AssignCharstring(producer, fortyNine); }},
        {"assignment without a sort", [&] { MscLogTaskAssignment(producer, "w := ", nullptr, nullptr); }},
        {"informal text with a quote", [&] { MscLogInformalTask(producer, "don't"); }},
        {"informal text of 50 characters", [&] { MscLogInformalTask(producer, fifty.c_str()); }},
        {"informal text of 51 characters", [&] { MscLogInformalTask(producer, (fifty + "y").c_str()); }},
        {"decision on an Integer", [&] { MscLogDecision(producer, &number, &xIntegerDescriptor); }},
    };
    StartLog("actions.mpr", kMscSymbolsActions);
    ExpectGoldenFile(DrawnLines(rows), "monitor/golden/msc_task_actions.expected");
    StopLog();
}

// Quorvex calls no procedure and creates no instance past a limit: a procedure of Producer's is made here, and an
// instance limit of one is given to Io, so that the kernel draws these actions as it would for generated code.
TEST_F(MscQuorvexTest, KernelActionsNameTheProcedureOrTheRefusedProcess)
{
    xProcessInstance* producer = Producer(1);
    xProcedureInstance* freeFrames = nullptr;
    xProcedureNode procedure{};
    procedure.head = NodeHead(xProcedureEC, &producer->processNode->head, "Handshake");
    procedure.instanceSize = xProcedureInstanceSize;
    procedure.freeFrames = &freeFrames;
    xProcessNode* io = &xQuorvex.io.group.process;
    const std::vector<ActionRow> rows = {
        {"procedure start", [&] { CallProcedure(AllocateProcedureInstance(&procedure), producer, -1, 1); }},
        {"procedure return", [&] { ReturnFromProcedure(producer); }},
        {"create beyond the instance limit",
         [&] {
             io->maxInstances = 1;
             xSignalRecord* startup = AllocateSignal(&xQuorvex.io.group.startup, xNullPId, producer->Self);
             CreateProcessInstance(startup, io, Io()->BlockInstNumber);
             io->maxInstances = -1;
         }},
    };
    StartLog("kernel_actions.mpr", kMscSymbolsActions);
    ExpectGoldenFile(DrawnLines(rows), "monitor/golden/msc_kernel_actions.expected");
    StopLog();
    while (freeFrames != nullptr) {
        xProcedureInstance* frame = freeFrames;
        freeFrames = frame->callerFrame;
        FreeAndClear(frame);
    }
}

TEST_F(MscQuorvexTest, ActionsNeedSymbolLevelTwo)
{
    StartLog("no_actions.mpr", kMscSymbolsStates);
    BeginMscLine();
    MscLogInformalTask(Producer(1), "text");
    EXPECT_EQ(MscLineText(), "");
    StopLog();
}

}  // namespace

namespace {

using msc_test::MscQuorvexTest;

// An output whose path was not found, or whose receiver has stopped, names the sender at both ends.
TEST_F(MscQuorvexTest, LostOutputNamesTheSenderAtBothEnds)
{
    StartLog("lost.mpr", kMscSymbolsBasic);
    StepState().inMonitor = 1;
    xApproveReadSignal signal = {};
    signal.header.signalNode = &xQuorvex.approveRead;
    signal.header.sender = Io()->Self;
    signal.header.receiver = Producer(1)->Self;
    signal.number = 5;
    MscLogOutput(&signal.header, 0, nullptr, -1);
    EXPECT_EQ(MscLineText(), "Io_1_11 : out approveRead,1 (5) to Io_1_11; /* #ZYTSTATUS(LOST) #ZYTNOW(0.0000) */");
    // Numbered once: a second report of the same record draws nothing more.
    BeginMscLine();
    MscLogOutput(&signal.header, 1, nullptr, -1);
    EXPECT_EQ(MscLineText(), "");
    StepState().inMonitor = 0;
    StopLog();
}

}  // namespace

// Tests of coverage and profiling: the two passes of the table, figures and percentages, clearing, the viewer.
#include "unit_tree_fixture.h"

#include "monitor/commands/coverage_commands.h"
#include "monitor/trace/coverage.h"
#include "runtime/host/host.h"

#include <cstdlib>
#include <string>

#include "support/file_text.h"

namespace {

// Each test starts from UnitTreeTest's tree; TearDown puts back the global node number and clears
// the coverage counters, the viewer hooks and TEMP, so no test sees another's settings.
class CoverageTest : public UnitTreeTest {
protected:
    void TearDown() override
    {
        SetGlobalNodeNumberForTesting(nodeNumber_);
        ResetCoverageState();
        ResetCoverageLinks();
        unsetenv("TEMP");
        UnitTreeTest::TearDown();
    }

    // This is read when gtest constructs the fixture, before any test sets the number to 42, so
    // TearDown restores the start-up value.
    const std::int32_t nodeNumber_ = GetGlobalNodeNumber();
};

// Totals are P plus PT: 3 + 4 = 7 transitions and 13 + 8 = 21 symbols. P's 13 is its own symbol
// counts 1+2+2+2+2+1 = 10 plus Proc's 1+1+1 = 3. The heading number grows by one with each nesting
// level.
constexpr const char* kTableAfterRun =
    "******************* PROFILING INFORMATION ******************\n"
    "\n2  System TestSystem : Transitions = 7, Symbols = 21\n"
    "\n3  Block B\n"
    "\n4  Process P : Transitions = 3 (42%), Symbols = 13 (61%), MaxQ = 3\n"
    "\n4  Process type PT : Transitions = 4 (57%), Symbols = 8 (38%), MaxQ = 0\n"
    "\n\n****************** COVERAGE TABLE DETAILS ******************\n"
    "\n2  System TestSystem\n"
    "\n3  Block B\n"
    "\n4  Process P\n"
    "    1 : Start  #ZYTREF(SDL,C:\\d\\P.spr(1),10(1,1),1,1)\n"
    "    1 : S1  sigA  #ZYTREF(SDL,C:\\d\\P.spr(1),11(1,1),1,1)\n"
    "    1 : S1  Continuous signal\n"
    "    --------------------\n"
    "    1 START : #ZYTREF(SDL,C:\\d\\P.spr(1),10(1,1),1,1)\n"
    "    2 INPUT : #ZYTREF(SDL,C:\\d\\P.spr(1),11(1,1),1,1)\n"
    "    2 TASK : #ZYTREF(SDL,C:\\d\\P.spr(1),12(5,5),1,1)\n"
    "    2 TASK : #ZYTREF(SDL,C:\\d\\P.spr(1),12(5,5),2,1)\n"
    "    2 SET : #ZYTREF(SDL,C:\\d\\P.spr(1),12(5,5),3,1)\n"
    "    1 NEXTSTATE : #ZYTREF(SDL,C:\\d\\P.spr(1),14(1,1),1,1)\n"
    "\n5  Procedure Proc\n"
    "    1 : Start  #ZYTREF(SDL,C:\\d\\Proc.spr(1),20(1,1),1,1)\n"
    "    --------------------\n"
    "    1 START : #ZYTREF(SDL,C:\\d\\Proc.spr(1),20(1,1),1,1)\n"
    "    1 OUTPUT : #ZYTREF(SDL,C:\\d\\Proc.spr(1),12(2,2),1,1)\n"
    "    1 RETURN : #ZYTREF(SDL,C:\\d\\Proc.spr(1),22(1,1),1,1)\n"
    "\n4  Process type PT\n"
    "    4 : Start  #ZYTREF(SDL,C:\\d\\T.spr(1),30(1,1),1,1)\n"
    "    --------------------\n"
    "    4 START : #ZYTREF(SDL,C:\\d\\T.spr(1),30(1,1),1,1)\n"
    "    4 OUTPUT : #ZYTREF(SDL,C:\\d\\T.spr(1),31(1,1),1,1)\n"
    "    0 NEXTSTATE : #ZYTREF(SDL,C:\\d\\T.spr(1),32(1,1),1,1)\n";

// Percentages truncate (3 of 7 is 42); the label is no counted symbol; the instance of a type writes no
// line and its own counts never count; a procedure's figures are its process's.
TEST_F(CoverageTest, TableAfterARunShowsProfileAndDetails)
{
    SetRunCounts();
    EXPECT_EQ(RunCommand(CmdPrintCoverage, "stdout\n"),
              std::string(kTableAfterRun) + "Test coverage table printed on file stdout\n");
}

// With zero totals, the profile lines carry no percentages.
TEST_F(CoverageTest, TableRightAfterStartUpHasZeroCountsAndNoPercentages)
{
    const std::string table = RunCommand(CmdPrintCoverage, "stdout\n");
    EXPECT_NE(table.find("\n4  Process P : Transitions = 0, Symbols = 0, MaxQ = 0\n"), std::string::npos);
    EXPECT_EQ(table.find('%'), std::string::npos);
}

TEST_F(CoverageTest, TableGoesToTheNamedFileAndAFailedWriteIsReported)
{
    SetRunCounts();
    EXPECT_EQ(RunCommand(CmdPrintCoverage, "table.cov\n"), "Test coverage table printed on file table.cov\n");
    EXPECT_EQ(FileText("table.cov"), kTableAfterRun);
    // /dev/full takes the buffered write but fails the flush on close, so the error shows up as
    // the closing message.
    EXPECT_EQ(RunCommand(CmdPrintCoverage, "/dev/full\n"), "Error closing Test coverage file\n");
}

TEST_F(CoverageTest, ClearZeroesEveryCountButTheLargestPortLengths)
{
    SetRunCounts();
    EXPECT_EQ(RunCommand(CmdClearCoverage, ""), "Coverage table cleared\n");
    long transitions = 0;
    long symbols = 0;
    CountTransitionsAndSymbols(&SymbolTableRoot.head, &transitions, &symbols);
    EXPECT_EQ(transitions, 0);
    EXPECT_EQ(symbols, 0);
    EXPECT_EQ(processCounters_[5], 0) << "uncounted symbols are cleared too";
    EXPECT_EQ(stateCounters_[2], 0);
    EXPECT_EQ(procedureCounters_[0], 0);
    EXPECT_EQ(instance_of_type_.startCount, 0);
    // Only maxPortLength survives the clear, and the next table still prints MaxQ = 3.
    EXPECT_EQ(process_.maxPortLength, 3);
    EXPECT_NE(RunCommand(CmdPrintCoverage, "stdout\n").find("MaxQ = 3\n"), std::string::npos);
}

// Totals now include the service: 7 + 2 = 9 transitions and 21 + 5 = 26 symbols, so 2 of 9
// truncates to 22% and 5 of 26 to 19%. P's profile line keeps only MaxQ, while its details still
// list Proc.
TEST_F(CoverageTest, ProcessMadeOfServicesShowsOnlyItsPortLengthAndItsServicesTheirFigures)
{
    xServiceNode service = {};
    service.head = unit_tree::Head(xServiceEC, &process_.head, "Srv");
    service.referenceFunction = unit_tree::TypeReference;
    // highestSymbol 2 matches the three counters, indexed 0 to 2.
    service.highestSymbol = 2;
    std::int32_t serviceCounters[3] = {};
    service.symbolCounters = serviceCounters;
    InsertSymbolNode(&service.head);
    xServiceNode* services[] = {&service, nullptr};
    process_.serviceNodes = services;
    SetRunCounts();
    service.startCount = 2;
    serviceCounters[1] = 5;

    const std::string table = RunCommand(CmdPrintCoverage, "stdout\n");
    EXPECT_NE(table.find("\n4  Process P : MaxQ = 3\n\n5  Service Srv : Transitions = 2 (22%), Symbols = 5 (19%)\n"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("\n4  Process P\n\n5  Procedure Proc\n"), std::string::npos) << table;
    EXPECT_NE(table.find("\n5  Service Srv\n    --------------------\n    5 OUTPUT : "), std::string::npos) << table;
}

// These are globals because the viewer hook is a plain function pointer: only a lambda without
// captures converts to one, so the lambda records its call here.
int gViewerCalls = 0;
std::string gViewerPath;

TEST_F(CoverageTest, ViewerGetsTheTableInTheTemporaryDirectory)
{
    SetRunCounts();
    SetGlobalNodeNumberForTesting(42);
    setenv("TEMP", directory_.c_str(), 1);
    // The figure 91.67 matches 11 of the table's 12 symbol lines having a nonzero count, with PT's
    // NEXTSTATE the only zero. With no viewer hook set, the table is still written into TEMP.
    EXPECT_EQ(RunCommand(CmdShowCoverageViewer, ""),
              "\nSymbol coverage :  91.67\n\nUnable to start coverage viewer.\n");
    const std::string path = directory_ + "/zytsim42.cov";
    EXPECT_EQ(FileText(path), kTableAfterRun) << "the file stays for the viewer";

    gViewerCalls = 0;
    // The unary plus turns the lambda into a function pointer; once the hook is set, the failure
    // message is gone and the hook is given the file name.
    CoverageLinks.showCoverageInViewer = +[](const char* file) {
        ++gViewerCalls;
        gViewerPath = file;
        return 7;
    };
    // Without TEMP, the file is made in the working directory and the hook gets the bare name.
    unsetenv("TEMP");
    EXPECT_EQ(RunCommand(CmdShowCoverageViewer, ""), "\nSymbol coverage :  91.67\n");
    EXPECT_EQ(gViewerCalls, 1);
    EXPECT_EQ(gViewerPath, "zytsim42.cov");
    EXPECT_EQ(FileText("zytsim42.cov"), kTableAfterRun);
}

TEST_F(CoverageTest, ViewerFigureOfATreeWithoutSymbolsIsZero)
{
    // Emptying the tree leaves no symbols, and the figure is 0.00 rather than a division by zero.
    gTestSystem.head.firstChild = nullptr;
    EXPECT_EQ(RunCommand(CmdShowCoverageViewer, "").substr(0, 26), "\nSymbol coverage :   0.00\n");
}

TEST_F(CoverageTest, ViewerFileThatCannotBeMadeIsReported)
{
    setenv("TEMP", (directory_ + "/missing").c_str(), 1);
    SetGlobalNodeNumberForTesting(42);
    // substr(26) skips the coverage line, whose figure is padded to a fixed width, so both 91.67
    // and 0.00 give 26 characters. A TEMP directory that does not exist makes the file fail to
    // open.
    EXPECT_EQ(RunCommand(CmdShowCoverageViewer, "").substr(26),
              "File " + directory_ + "/missing/zytsim42.cov could not be created\n");
    // A name longer than the file system takes is refused before any attempt.
    const std::string longDirectory(300, 'd');
    setenv("TEMP", longDirectory.c_str(), 1);
    EXPECT_EQ(RunCommand(CmdShowCoverageViewer, "").substr(26),
              "File " + longDirectory + "/zytsim42.cov could not be created\n");
}

}  // namespace

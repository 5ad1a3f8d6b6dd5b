// Examine-Variable and Assign-Value on the scope instance: variables, PId fields, component paths and their refusals.
#include "variable_fixture.h"

#include "monitor/commands/assign_commands.h"
#include "monitor/commands/examine_commands.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/scope_variables.h"

#include <string>

namespace {

// A typed line paired with the exact console text it must produce.
struct xCommandCase {
    const char* typed;
    const char* printed;
};

class ExamineTest : public VariableCommandTest {
protected:
    std::string Examine(const std::string& typed) { return Run(CmdExamineVariable, typed); }
    std::string Assign(const std::string& typed) { return Run(CmdAssignValue, typed); }
};

// The fixture record gives n the value 5 with exported value 4, and arr holds ten times each
// index. A bare index like "arr 10" is printed as arr(10), and a range prints as a list without a
// type. "->" reads like "!", and the PId fields print capitalised.
TEST_F(ExamineTest, PathsShowTheValueReachedWithEveryStepInTheName)
{
    record_.rec.count = 3;
    record_.bits.last = 9;
    record_.choice.tag = 1;
    static const xCommandCase kCases[] = {
        {"n\n", "n (Integer) = 5\nn (exported value) (Integer) = 4\n"},
        {"arr(2)\n", "arr(2) (Integer) = 20\n"},
        {"arr 10\n", "arr(10) (Integer) = 100\n"},
        {"arr(2:4)\n", "arr(2:4) = (: 20, 30, 40 :)\n"},
        {"rec!count\n", "rec!count (Integer) = 3\n"},
        {"rec->count\n", "rec->count (Integer) = 3\n"},
        {"bits!last\n", "bits!last (Integer) = 9\n"},
        {"choice!Present\n", "choice!Present (Size) = large\n"},
        {"parent\n", "Parent (pid) = null\n"},
        {"self\n", "Self (pid) = Data:1\n"},
    };
    for (const xCommandCase& c : kCases)
        EXPECT_EQ(Examine(c.typed), c.printed) << c.typed;
}

TEST_F(ExamineTest, RefusedStepsSayWhyAndShowNothing)
{
    // From these cases arr accepts 1 to 10. ints(1) is already too large, so ints holds no
    // elements. bits!last reads but bits!low is a bitfield and is refused.
    static const xCommandCase kCases[] = {
        {"arr(11)\n", "Array index out of range\n"},
        {"arr(0)\n", "Array index out of range\n"},
        {"arr(4:2)\n", "Higher index less than lower index\n"},
        {"arr(2:11)\n", "Array index out of range\n"},
        {"ints(0)\n", "String index must be >= 1\n"},
        {"ints(1)\n", "String index too large\n"},
        {"bits!low\n", "A bitfield component cannot be selected for read or write\n"},
        {"choice!text\n", "Selected component (text) is not active\n"},
        {"ref*>\n", "Access through a NULL pointer\n"},
        {"rec!nothing\n", "Name was not found: nothing\n"},
        {"nothing\n", "Name was not found: nothing\n"},
        {"42x\n", "Name was not found: 42x\n"},
        {"'text'\n", "Illegal variable name\n"},
    };
    for (const xCommandCase& c : kCases)
        EXPECT_EQ(Examine(c.typed), c.printed) << c.typed;
}

TEST_F(ExamineTest, ADefaultNameListsEveryVariable)
{
    // A dash names every variable: the listing starts with n and includes small.
    const std::string all = Examine("-\n");
    EXPECT_EQ(all.rfind("n (Integer) = 5\n", 0), 0u) << all;
    EXPECT_NE(all.find("small (Small) = 0\n"), std::string::npos) << all;
    // An empty line brings the prompt, and an empty answer gives the same full listing as a dash.
    EXPECT_EQ(Examine("\n\n"), "Variable name (type ? after name to select component) : " + all);
}

TEST_F(ExamineTest, AQuestionMarkAfterAStructuredVariableListsItsComponents)
{
    // "?" prints the component names of rec as the prompt, then "count" picks rec!count, which is
    // 0 since this test sets nothing.
    EXPECT_EQ(Examine("rec ?\ncount\n"), "name count note level : rec!count (Integer) = 0\n");
}

TEST_F(ExamineTest, AChoiceValueAfterTheNameIsAWholeValueNotAPath)
{
    // A name followed by a choice value assigns the whole choice, setting the alternative number
    // to 5.
    EXPECT_EQ(Assign("choice number : 5\n"), "Value assigned\nchoice (Choice) = small : 5\n");
    EXPECT_EQ(record_.choice.alternative.number, 5);
}

TEST_F(ExamineTest, ARangeAssignmentKeepsTheElementsReadBeforeABadOne)
{
    // The bad second element stops the assignment. Element 1 already holds 1, while element 2
    // keeps its fixture value 20.
    EXPECT_EQ(Assign("arr(1:3) (: 1, x, 3 :)\n"), "Illegal Integer value\nIllegal component value\n");
    EXPECT_EQ(record_.arr.elements[0], 1);
    EXPECT_EQ(record_.arr.elements[1], 20);
}

TEST_F(ExamineTest, AReferenceIsFollowedToItsData)
{
    std::int32_t target = 77;
    record_.ref = &target;
    EXPECT_EQ(Examine("ref*>\n"), "ref*> (Integer) = 77\n");
}

TEST_F(ExamineTest, AnAbsentKeyOfAGeneralArrayShowsTheDefaultAndAddsNothing)
{
    // Reading an absent key shows a value of the element type without adding an entry.
    const std::string shown = Examine("map(7)\n");
    EXPECT_EQ(shown.rfind("map(7) (", 0), 0u) << shown;
    EXPECT_EQ(EntryCount(), 0);
}

TEST_F(ExamineTest, TheCommandLeavesTheScopeAsItWas)
{
    // "(Data)" reads another process for this command only, and the scope set before it is still
    // in place afterwards.
    xProcessInstance* ping = kernel_test::SignalSystem::InState(&sys->ping, 1);
    ScopeTo(ping);
    EXPECT_EQ(Examine("(Data) n\n"), "n (Integer) = 5\nn (exported value) (Integer) = 4\n");
    EXPECT_EQ(xMonitor.scope.process, ping);
}

TEST_F(ExamineTest, WithoutAScopeNothingIsExamined)
{
    ScopeTo(nullptr);
    EXPECT_EQ(Examine("n\n"), "No scope is set\n");
    EXPECT_EQ(Assign("n 3\n"), "No scope is set\n");
}

TEST_F(ExamineTest, AssignmentsReplaceTheValueAndShowIt)
{
    // The range assignment prints only the new list, without "Value assigned".
    EXPECT_EQ(Assign("n 7\n"), "Value assigned\nn (Integer) = 7\nn (exported value) (Integer) = 4\n");
    EXPECT_EQ(record_.n, 7);
    EXPECT_EQ(Assign("arr(3) 33\n"), "Value assigned\narr(3) (Integer) = 33\n");
    EXPECT_EQ(record_.arr.elements[2], 33);
    EXPECT_EQ(Assign("arr(1:2) (: 1, 2 :)\n"), "arr(1:2) = (: 1, 2 :)\n");
    EXPECT_EQ(record_.arr.elements[0], 1);
    EXPECT_EQ(record_.arr.elements[1], 2);
    EXPECT_EQ(Assign("sender null\n"), "Value assigned\nSender (pid) = null\n");
}

TEST_F(ExamineTest, AssigningAnOptionalComponentMarksItPresent)
{
    EXPECT_EQ(Assign("rec!count 12\n"), "Value assigned\nrec!count (Integer) = 12\n");
    EXPECT_EQ(record_.rec.count, 12);
    EXPECT_EQ(record_.rec.countPresent, 1);
}

TEST_F(ExamineTest, AValueThatCannotBeReadLeavesTheComponentAbsent)
{
    // The read fails, so the presence flag stays 0.
    EXPECT_EQ(Assign("rec!count x\n").find("Value not assigned\n") != std::string::npos, true);
    EXPECT_EQ(record_.rec.countPresent, 0);
}

TEST_F(ExamineTest, AssigningAnAbsentKeyAddsOneEntryAtTheEnd)
{
    EXPECT_EQ(Assign("map(7) 'seven'\n"), "Value assigned\nmap(7) (Charstring) = 'seven'\n");
    // The second assignment to key 7 replaces the value rather than adding a second entry.
    EXPECT_EQ(Assign("map(7) 'again'\n"), "Value assigned\nmap(7) (Charstring) = 'again'\n");
    EXPECT_EQ(EntryCount(), 1);
}

TEST_F(ExamineTest, RefusedAssignmentsKeepTheValue)
{
    // Tag 0 with number 5 is the state every refusal below must leave unchanged.
    record_.choice.tag = 0;
    record_.choice.alternative.number = 5;
    // self can be read but not assigned, and a dash is refused as a name for assignment.
    static const xCommandCase kCases[] = {
        {"arr(11) 1\n", "Array index out of range\nValue not assigned\n"},
        {"choice!Present large\n",
         "It is not allowed to change the value of only the Present component\n"
         "Value not assigned\n"},
        {"choice!text 'x'\n", "Selected component (text) is not active\nValue not assigned\n"},
        {"self\n", "Illegal variable name\n"},
        {"-\n", "Default name not allowed\nIllegal variable name\n"},
    };
    for (const xCommandCase& c : kCases)
        EXPECT_EQ(Assign(c.typed), c.printed) << c.typed;
    EXPECT_EQ(record_.choice.tag, 0);
    EXPECT_EQ(record_.choice.alternative.number, 5);
}

TEST_F(ExamineTest, AValueOutOfRangeIsAssignedOnlyAfterYes)
{
    const std::string question = "Value out of range, do you still want to assign value : ";
    // 42 is outside the range of Small. The answer "n" keeps 0 and "y" assigns, while 3 lies in
    // range and is not questioned.
    EXPECT_EQ(Assign("small 42\nn\n"), question + "Value not assigned\nsmall (Small) = 0\n");
    EXPECT_EQ(record_.small, 0);
    EXPECT_EQ(Assign("small 42\ny\n"), question + "Value assigned\nsmall (Small) = 42\n");
    EXPECT_EQ(record_.small, 42);
    EXPECT_EQ(Assign("small 3\n"), "Value assigned\nsmall (Small) = 3\n");
}

TEST_F(ExamineTest, AStateRestoreAssignsOutOfRangeValuesWithoutAsking)
{
    // No answer is typed, so the value can only be set without the question. Clearing the setting
    // afterwards makes later tests ask again.
    MonitorSettings.stateRestoreActive = 1;
    Assign("small 42\n");
    MonitorSettings.stateRestoreActive = 0;
    EXPECT_EQ(record_.small, 42);
}

TEST_F(ExamineTest, AProcessWithoutInstanceNumberShowsTheVariableOfEveryInstance)
{
    // A second instance numbered 2 is chained ahead of record_ through nextInstance and made the
    // active one.
    Record second{};
    xLocalPId secondLocal{&second.header, 2, 0, 0};
    second.header.processNode = &data_;
    second.header.Self = {GetGlobalNodeNumber(), &secondLocal};
    second.header.nextInstance = &record_.header;
    second.n = 6;
    active_ = &second.header;
    // Without an instance number each instance is shown in chain order, 2 then 1, and the scope
    // stays on record_.
    EXPECT_EQ(Examine("(Data) n\n"),
              "Illegal instance number\n"
              "Data:2 n (Integer) = 6\nn (exported value) (Integer) = 0\n"
              "Data:1 n (Integer) = 5\nn (exported value) (Integer) = 4\n");
    EXPECT_EQ(xMonitor.scope.process, &record_.header);
}

// A procedure frame holds the address of the actual variable for an in/out parameter.
TEST_F(ExamineTest, AnInOutParameterOfAFrameIsTheCallersVariable)
{
    // The parameter offset points at the address field, and the xInOutParameter flag makes lookup
    // follow it to record_.n. loc is read in place and shows 0.
    struct xFrame {
        xProcedureInstance header;
        std::int32_t* actual;
        std::int32_t local;
    } frame{};
    frame.header.procedureNode = &proc_;
    frame.actual = &record_.n;
    xVariableNode parameter{{xFormalParameterEC, nullptr, nullptr, &proc_.head, "p"}, nullptr, &xIntegerDescriptor,
                            static_cast<std::int32_t>(offsetof(xFrame, actual)),      0,       xInOutParameter};
    xVariableNode local{{xVariableEC, nullptr, nullptr, &proc_.head, "loc"}, nullptr, &xIntegerDescriptor,
                        static_cast<std::int32_t>(offsetof(xFrame, local)),  0,       0};
    InsertSymbolNode(&parameter.head);
    InsertSymbolNode(&local.head);
    ScopeTo(&record_.header, &frame.header);
    EXPECT_EQ(Examine("-\n"), "p (Integer) = 5\nloc (Integer) = 0\n");
    EXPECT_EQ(Assign("p 8\n"), "Value assigned\np (Integer) = 8\n");
    EXPECT_EQ(record_.n, 8);
    // Unlinks the two stack nodes from proc_ before they go out of scope, so later lookups do not
    // reach them.
    proc_.head.firstChild = nullptr;
}

// Lookup along the super types: a full name beats an abbreviation; equal ranks on two levels are ambiguous.
class VariableLookupTest : public VariableCommandTest {
protected:
    // Base becomes the super type of Data and declares count, n and valueB, while Data adds
    // countAll and valueA. Data also declares n, so n appears on both levels.
    void SetUp() override
    {
        VariableCommandTest::SetUp();
        baseType_.head = {xProcessTypeEC, nullptr, nullptr, &SymbolTableRoot.head, "Base"};
        InsertSymbolNode(&baseType_.head);
        data_.superType = &baseType_;
        const char* const baseNames[] = {"count", "n", "valueB"};
        const char* const ownNames[] = {"countAll", "valueA"};
        for (int i = 0; i < 3; ++i)
            Declare(base_[i], &baseType_.head, baseNames[i]);
        for (int i = 0; i < 2; ++i)
            Declare(own_[i], &data_.head, ownNames[i]);
    }
    static void Declare(xVariableNode& node, xSymbolNode* parent, const char* name)
    {
        // The nodes are only looked up, never read, so offset and flags stay 0.
        node = {{xVariableEC, nullptr, nullptr, parent, name}, nullptr, &xIntegerDescriptor, 0, 0, 0};
        InsertSymbolNode(&node.head);
    }
    xProcessNode baseType_{};
    xVariableNode base_[3]{};
    xVariableNode own_[2]{};
};

TEST_F(VariableLookupTest, AFullNameInASuperTypeBeatsAnAbbreviation)
{
    // count names Base's count in full, which beats the abbreviation of countAll; val abbreviates
    // one name on each level and so is ambiguous.
    struct {
        const char* typed;
        const char* found;  // null: ambiguous
    } const kCases[] = {
        {"count", "count"},  // abbreviates countAll, names count in full
        {"countA", "countAll"},
        {"n", nullptr},    // n in Data and in Base
        {"val", nullptr},  // valueA here, valueB there
    };
    for (const auto& c : kCases) {
        const xLookupResult result = FindVariableNode(c.typed, &data_.head);
        if (c.found == nullptr) {
            EXPECT_EQ(result.status, xLookupStatus::Ambiguous) << c.typed;
        } else {
            ASSERT_NE(result.node, nullptr) << c.typed;
            EXPECT_STREQ(result.node->name, c.found);
        }
    }
}

TEST_F(VariableLookupTest, AnAmbiguousNameListsWhatItAbbreviates)
{
    // The refusal lists every name the text abbreviates on both levels.
    EXPECT_EQ(Run(CmdExamineVariable, "val\n"),
              "Name was ambiguous: val, it might be an abbreviation of :\nvalueA valueB \n");
}

}  // namespace

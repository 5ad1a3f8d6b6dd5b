// The answers to a tool's questions about signals and sorts: parameters, default values, literals, components.
#include "monitor/commands/information_requests.h"

#include "monitor/monitor_fixture.h"
#include "runtime/host/command_input.h"
#include "runtime/sort_fixture.h"
#include "runtime/values/predefined_sorts.h"

#include <algorithm>

namespace {

using namespace fixture;

// Builds a sort symbol whose parent is gTestSystem's head and whose size is copied from the
// descriptor; the const_cast is needed because the node's last field takes a non-const descriptor
// pointer, while the fixture sorts are reached through const pointers.
xSortNode SortNodeOf(const char* name, const xSortDescriptor* descriptor)
{
    return xSortNode{{xSortEC, nullptr, nullptr, &gTestSystem.head, name},
                     nullptr,
                     descriptor->size,
                     0,
                     nullptr,
                     nullptr,
                     0,
                     0,
                     const_cast<xSortDescriptor*>(descriptor)};
}

// These nodes live at namespace scope, so the pointers handed to InsertSymbolNode in SetUp stay
// valid for the whole test.
xSortNode recordNode = SortNodeOf("Record", &fxRecordSort.head);
xSortNode arrayNode = SortNodeOf("Integer_array", &fxIntegerArraySort.head);
xSortNode colorNode = SortNodeOf("Color", &fxColorSort.head);
// Both literals name colorNode as parent; the tests expect them listed as "red green " and expect
// "red" as Color's default value.
xLiteralNode literals[] = {{{xLiteralEC, nullptr, nullptr, &colorNode.head, "red"}, 0},
                           {{xLiteralEC, nullptr, nullptr, &colorNode.head, "green"}, 1}};
xSignalDefNode signalNode = {
    {xSignalEC, nullptr, nullptr, &gTestSystem.head, "ping"}, 0, nullptr, nullptr, nullptr, nullptr, 0};
// Both parameters have a blank name and point at a sort node; the parameter listing for "ping" is
// expected to print these sorts in this order, as "1.(Color)" and "2.(Record)".
xSignalParameterNode parameters[] = {
    {{xSignalParameterEC, nullptr, nullptr, &signalNode.head, " "}, &colorNode, nullptr, 0},
    {{xSignalParameterEC, nullptr, nullptr, &signalNode.head, " "}, &recordNode, nullptr, 8},
};

class InformationRequests : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        // The nodes are inserted before every test in this order: sorts before their literals, and
        // the signal before its parameters.
        for (xSymbolNode* node : {&recordNode.head, &arrayNode.head, &colorNode.head, &literals[0].head,
                                  &literals[1].head, &signalNode.head, &parameters[0].head, &parameters[1].head})
            InsertSymbolNode(node);
    }

    // Feeds rest to the request as its text input, answers the request chosen by selector and
    // returns the console text; the tests use '1' for parameters, '2' for the default value, '3'
    // for literals and '4' for components.
    std::string Answer(char selector, const char* rest)
    {
        BeginTextInput(rest);
        AnswerInformationRequest(selector);
        EndTextInput();
        return Console();
    }
};

TEST_F(InformationRequests, ListsTheParameterSortsOfASignal)
{
    EXPECT_EQ(Answer('1', " ping"), "1.(Color)\n2.(Record)\n");
}

TEST_F(InformationRequests, ListsTheLiteralsOfAnEnumeratedSort) { EXPECT_EQ(Answer('3', " Color"), "red green "); }

TEST_F(InformationRequests, ListsStructComponentsAndArrayElements)
{
    const std::string record = Answer('4', " Record");
    // rfind(prefix, 0) can only match at position 0, so a result of 0 means the listing starts
    // with the struct's opening lines.
    EXPECT_EQ(record.rfind("(.\n.)\n", 0), 0u) << record;
    // Two opening lines plus one line per component of the fixture record.
    EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 2 + fxRecordSort.count) << record;
    EXPECT_NE(record.find(std::string(fxRecordSort.components[0].name) + ".("), std::string::npos) << record;
}

TEST_F(InformationRequests, NumbersArrayElementsFromTheLowestIndex)
{
    const std::string array = Answer('4', " Integer_array");
    // Array elements are numbered from 1, so the listing opens with "1.(" right after the two
    // bracket lines.
    EXPECT_EQ(array.rfind("(: \n :)\n1.(", 0), 0u) << array;
    // Elements 1 through 10 must appear, and no element numbered 11.
    EXPECT_NE(array.find("\n10.("), std::string::npos) << array;
    EXPECT_EQ(array.find("\n11.("), std::string::npos) << array;
}

TEST_F(InformationRequests, PrintsTheDefaultValueOfASort) { EXPECT_EQ(Answer('2', " Color"), "red"); }

TEST_F(InformationRequests, AnUnknownNameAnswersOnlyTheLookupsMessage)
{
    // An unknown name prints only the lookup's message and nothing from the request itself.
    EXPECT_EQ(Answer('4', " Nothing"), "Name was not found: Nothing\n");
}

}  // namespace

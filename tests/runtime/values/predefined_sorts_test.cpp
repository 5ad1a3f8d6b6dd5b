// The predefined package: the order of its nodes, the nodes' links to descriptors, range tests and checks.
#include "runtime/values/predefined_sorts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/host/host.h"
#include "runtime/host/monitor_settings.h"
#include "value_test_base.h"

using namespace fixture;

namespace {

// Fixture that builds the predefined symbol table before each test. ChildNames lists a node's
// children by walking its firstChild and then nextSibling chain.
class PredefinedSorts : public ValueTest {
protected:
    void SetUp() override
    {
        ValueTest::SetUp();
        InitMonitorSettings();  // reports write values in the start-up notation
        // InitPredefinedSymbols hangs the predefined package under SymbolTableRoot, which the
        // tests read.
        InitPredefinedSymbols();
    }
    static std::vector<std::string> ChildNames(const xSymbolNode* node)
    {
        std::vector<std::string> names;
        for (const xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
            names.push_back(child->name);
        return names;
    }
};

TEST_F(PredefinedSorts, PackageChildrenInListingOrder)
{
    // The predefined package must be the root's first child.
    EXPECT_EQ(SymbolTableRoot.head.firstChild, &xPredefinedPackage);
    // The expected order is not alphabetical (boolean comes before bit), so any change to the
    // sequence fails here even if the names stay the same.
    const std::vector<std::string> expected = {"boolean",    "bit",          "bit_string",    "character",
                                               "charstring", "duration",     "IA5String",     "integer",
                                               "natural",    "null",         "NumericString", "object_identifier",
                                               "octet",      "octet_string", "pid",           "PrintableString",
                                               "real",       "time",         "VisibleString"};
    EXPECT_EQ(ChildNames(&xPredefinedPackage), expected);
    // The Boolean literals are children of their sort node, false before true, with values 0 and
    // 1.
    EXPECT_EQ(ChildNames(&xBooleanSortNode.head), (std::vector<std::string>{"false", "true"}));
    EXPECT_EQ(xTrueLiteral.value, 1);
    EXPECT_EQ(xFalseLiteral.value, 0);
}

TEST_F(PredefinedSorts, NodesAndDescriptorsKnowEachOther)
{
    // Each child is reinterpreted as xSortNode. Streaming child->name labels any failure with the
    // sort it belongs to.
    for (const xSymbolNode* child = xPredefinedPackage.firstChild; child != nullptr; child = child->nextSibling) {
        const auto* node = reinterpret_cast<const xSortNode*>(child);
        EXPECT_EQ(child->kind, xSortEC) << child->name;
        // ASSERT_NE ends the test before the null descriptor is dereferenced on the next lines.
        ASSERT_NE(node->sortDescriptor, nullptr) << child->name;
        // The link runs both ways: the descriptor points back to its node and to the package as
        // scope, and both agree on the value size.
        EXPECT_EQ(node->sortDescriptor->sortNode, node) << child->name;
        EXPECT_EQ(node->sortDescriptor->scope, &xPredefinedPackage) << child->name;
        EXPECT_EQ(node->valueSize, node->sortDescriptor->size) << child->name;
    }
    EXPECT_EQ(xVisibleStringSortNode.rangeTest, &TestVisibleString);
    // Natural derives from Integer, and Object_identifier from Natural, a parent chain two steps
    // deep.
    EXPECT_EQ(xNaturalSortNode.parentSort, &xIntegerSortNode);
    EXPECT_EQ(xObjectIdentifierSortNode.parentSort, &xNaturalSortNode);
    EXPECT_EQ(xCharacterSortNode.highValue, 255);
}

TEST_F(PredefinedSorts, StringRangeTests)
{
    struct Case {
        const char* text;  // null: the empty string
        int ia5, numeric, printable, visible;
    } const cases[] = {
        {nullptr, 1, 1, 1, 1}, {"123 45", 1, 1, 1, 1}, {"Ab'()+,-./:=?", 1, 0, 1, 1}, {"hi!", 1, 0, 0, 1},
        {"~", 1, 0, 0, 1},     {"a\x7f", 1, 0, 0, 0},  {"a\nb", 1, 0, 0, 0},          {"\xe9", 0, 0, 0, 0},
    };
    // The cases show the sorts nest. NumericString takes digits and space. PrintableString adds
    // letters and the marks in the third case but not '!'. VisibleString adds '!' and '~' but not
    // DEL or newline. IA5String takes those control characters but not byte 0xE9. A null text
    // passes all four.
    for (const Case& c : cases) {
        // HeldText gives an owned copy, freed at the end of each pass.
        xCharstringValue s = c.text == nullptr ? nullptr : HeldText(c.text);
        EXPECT_EQ(TestIA5String(&s), c.ia5) << (c.text ? c.text : "empty");
        EXPECT_EQ(TestNumericString(&s), c.numeric) << (c.text ? c.text : "empty");
        EXPECT_EQ(TestPrintableString(&s), c.printable) << (c.text ? c.text : "empty");
        EXPECT_EQ(TestVisibleString(&s), c.visible) << (c.text ? c.text : "empty");
        FreeAndClear(s);
    }
}

TEST_F(PredefinedSorts, ChecksReportAndKeepTheValue)
{
    // 0 passes and -1 fails, so Natural's lower bound is 0.
    std::int32_t zero = 0, negative = -1;
    EXPECT_EQ(TestNatural(&zero), 1);
    EXPECT_EQ(TestNatural(&negative), 0);
    // The check returns its argument unchanged even when it is out of range; the printed error is
    // the only sign of the failure.
    EXPECT_EQ(CheckNaturalAssignment(5), 5);
    EXPECT_EQ(Printed(), "");
    EXPECT_EQ(CheckNaturalAssignment(-3), -3);
    EXPECT_NE(Printed().find("\nError in assignment in sort Natural:\n  -3 out of range\n"), std::string::npos)
        << Printed();

    ResetKernelGlobals();
    xCharstringValue bad = HeldText("a!");
    // The very same pointer comes back, not a copy, even though an error was printed.
    EXPECT_EQ(CheckPrintableStringAssignment(bad), bad);
    EXPECT_NE(Printed().find("Error in assignment in sort PrintableString:\n  'a!' out of range\n"), std::string::npos)
        << Printed();
    FreeAndClear(bad);

    ResetKernelGlobals();
    // An index check uses the same range but prints a different heading.
    EXPECT_EQ(CheckNaturalIndex(-2), -2);
    EXPECT_NE(Printed().find("Error in SDL array index in sort Natural:\n  -2 out of range\n"), std::string::npos);
}

}  // namespace

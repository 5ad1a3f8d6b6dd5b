// "SymbolTable": the line of every kind of node, sort lines by descriptor kind, indentation and hidden nodes.
#include "monitor/commands/symbol_listing.h"

#include "monitor_fixture.h"
#include "symbol_tree_fixture.h"

#include <cstring>
#include <ostream>
#include <string>

#include "support/case_name.h"
#include "support/case_print.h"

using symbol_tree::Attach;
using symbol_tree::Head;

namespace {

// Each test gets a fresh fixture, so the symbol tree starts unchanged. The listing is checked
// against the exact text read back through Console().
class SymbolListingTest : public TerminalTest {
protected:
    // The tests below list from its system, rec and pong nodes; no test changes the tree's own
    // links.
    symbol_tree::Tree tree;
};

TEST_F(SymbolListingTest, TreeIsIndentedAndHidesTwinsStartUpSignalsAndImplicitStates)
{
    // The listing starts at indent 0, and each level of the tree goes two spaces deeper: System at
    // 0, Sort at 2, Component at 4, State at 6, Timer at 8.
    ListSymbolTable(&tree.system.head, 0);
    EXPECT_EQ(Console(),
              "System S\n"
              "  Sort Rec xStruct\n"
              "    Component a Integer\n"
              "    Bitfield Component flags Integer\n"
              "  Block B\n"
              "    Process type PT\n"
              "    Process P instance of PT\n"
              "      State idle\n"
              "        Timer t\n"
              "    Signalroute R\n"
              "  Channel C\n"
              "  Signal ping\n");
}

TEST_F(SymbolListingTest, OneNodeIsListedWithoutItsSiblings)
{
    // Listing rec by itself prints rec at the left and its two components two spaces in. None of
    // rec's siblings under the system appear.
    ListSymbolNode(&tree.rec.head, 0);
    EXPECT_EQ(Console(), "Sort Rec xStruct\n  Component a Integer\n  Bitfield Component flags Integer\n");
}

TEST_F(SymbolListingTest, TwinStoredElsewhereHidesNoSibling)
{
    // A one-way route and a route whose twin is not beside it: the nodes after them stay in the listing.
    xBlockNode block{Head(xBlockEC, "Blk"), nullptr, nullptr, nullptr, 1, -1, -1, -1, 0};
    // A one-way route: its twin field stays null.
    xChannelNode oneWay{Head(xSignalrouteEC, "OneWay"), nullptr, nullptr, nullptr};
    xChannelNode split{Head(xSignalrouteEC, "Split"), nullptr, nullptr, nullptr};
    // split and splitBack point at each other, but the Attach calls below put pong between them.
    xChannelNode splitBack{Head(xSignalrouteEC, "Split"), nullptr, nullptr, &split};
    split.twin = &splitBack;
    xSignalDefNode a{};
    a.head = Head(xSignalEC, "a");
    // Attach appends, so the expected lines follow the order of these calls: OneWay, a, Split,
    // pong, Split.
    Attach(&block.head, &oneWay.head);
    Attach(&block.head, &a.head);
    Attach(&block.head, &split.head);
    Attach(&block.head, &tree.pong.head);
    Attach(&block.head, &splitBack.head);
    ListSymbolNode(&block.head, 0);
    EXPECT_EQ(Console(),
              "Block Blk\n  Signalroute OneWay\n  Signal a\n  Signalroute Split\n  Signal pong\n"
              "  Signalroute Split\n");
}

// --- one line per kind -------------------------------------------------------

xSortDescriptor kInteger{xPredefInteger, 0, 4, nullptr, "Integer", nullptr, nullptr};
// A struct sort; it is the parent sort in the node-line cases and the second name shown by the
// array descriptors.
xStructDescriptor kRec{{xStruct, 0, 8, nullptr, "Rec", nullptr, nullptr}, nullptr, 0};
// An enum sort; the node-line cases use it for every parent that is not a sort.
xEnumDescriptor kColour{{xEnum, 0, 4, nullptr, "Colour", nullptr, nullptr}, nullptr, 0, nullptr};

struct NodeCase {
    xSymbolKind kind;
    xSymbolKind parentKind;  // xCommandEC: no parent
    // The expected line without its indentation; an empty string means nothing at all is written.
    const char* expected;
};

// gtest calls this to print a parameter in failure messages; only the expected text is shown,
// quoted.
void PrintTo(const NodeCase& c, std::ostream* out) { case_print::PrintQuoted(c.expected, out); }

// The parent decides the wording: a variable under a process is a DCL, under a syntype a
// Component. A synthetic variable under a sort is a Synt component. A start-up signal writes
// nothing.
const NodeCase kNodeCases[] = {
    {xFormalParameterEC, xProcedureEC, "FPAR n Integer\n"},
    {xVariableEC, xProcessEC, "DCL n Integer\n"},
    {xVariableEC, xSyntypeEC, "Component n Integer\n"},
    {xSyntVariableEC, xProcessEC, "Synt variable n Integer\n"},
    {xSyntVariableEC, xSortEC, "Synt component n Integer\n"},
    {xLiteralEC, xSortEC, "Literal n\n"},
    {xSubstructureEC, xCommandEC, "Substructure n\n"},
    {xProcedureEC, xCommandEC, "Procedure n\n"},
    {xCompoundStmtEC, xCommandEC, "Compound statement\n"},
    {xOperatorEC, xCommandEC, "Operator n\n"},
    {xPackageEC, xCommandEC, "Package n\n"},
    {xProcessEC, xCommandEC, "Process n\n"},
    {xProcessTypeEC, xCommandEC, "Process type n\n"},
    {xServiceEC, xCommandEC, "Service n\n"},
    {xServiceTypeEC, xCommandEC, "Service type n\n"},
    {xSignalEC, xCommandEC, "Signal n\n"},
    {xRPCSignalEC, xCommandEC, "Signal n\n"},
    {xTimerEC, xCommandEC, "Timer n\n"},
    {xSignalParameterEC, xSignalEC, "SignalParameter (Integer)\n"},
    {xSyntypeEC, xCommandEC, "xSyntypeEC - n\n"},
    {xSystemEC, xCommandEC, "System n\n"},
    {xSystemTypeEC, xCommandEC, "System type n\n"},
    {xBlockEC, xCommandEC, "Block n\n"},
    {xBlockTypeEC, xCommandEC, "Block type n\n"},
    {xChannelEC, xCommandEC, "Channel n\n"},
    {xGateEC, xCommandEC, "Gate n\n"},
    {xRemoteVariableEC, xCommandEC, "Remote variable n\n"},
    {xRemoteProcedureEC, xCommandEC, "Remote procedure n\n"},
    {xCommandEC, xCommandEC, "QUE?\n"},
    {xStartupSignalEC, xCommandEC, ""},
};

class NodeLineTest : public TerminalTest, public ::testing::WithParamInterface<NodeCase> {};

// Room for any node record, all of it zero; the variable and parameter records read the sort from their
// own fields.
union AnyNode {
    // Zeroing the whole union leaves every field of every member view zero. Each case then sets
    // only the head and one sort field.
    AnyNode() { std::memset(this, 0, sizeof *this); }
    xSymbolNode head;
    xVariableNode variable;
    xSignalParameterNode parameter;
    xProcessNode process;
    xSortNode sort;
};

TEST_P(NodeLineTest, WritesTheLineOfItsKindIndented)
{
    const NodeCase& c = GetParam();
    AnyNode parent;
    // The parent is built as a sort node whatever its kind, so that its descriptor field can be
    // set.
    parent.sort.head = Head(c.parentKind, "parent");
    // A sort parent gets the struct descriptor. The synthetic-variable-under-sort case needs it,
    // because under a sort that is no struct such a variable is hidden.
    parent.sort.sortDescriptor = c.parentKind == xSortEC ? &kRec.head : &kColour.head;
    AnyNode node;
    node.head = Head(c.kind, "n");
    // A signal parameter keeps its sort in its own record's field, not in the variable's, so the
    // union view must match the kind.
    if (c.kind == xSignalParameterEC)
        node.parameter.sortDescriptor = &kInteger;
    else
        node.variable.sortDescriptor = &kInteger;
    // A parent kind of xCommandEC leaves the node unattached, so it is listed with no parent at
    // all.
    if (c.parentKind != xCommandEC) Attach(&parent.head, &node.head);
    // Indent level 2 gives four leading spaces. An empty expected line must stay empty, without
    // any indentation.
    ListSymbolNode(&node.head, 2);
    EXPECT_EQ(Console(), c.expected[0] == '\0' ? "" : std::string("    ") + c.expected) << SymbolKindText(c.kind);
}

// The test names come from the case index and the expected text.
INSTANTIATE_TEST_SUITE_P(Kinds, NodeLineTest, ::testing::ValuesIn(kNodeCases),
                         [](const auto& info) { return NumberedCaseName(info.index, info.param.expected); });

TEST_F(SymbolListingTest, SyntheticVariableOfASortThatIsNoStructIsHidden)
{
    // The last field points at the enum descriptor, so the sort line ends in xEnum.
    xSortNode colour{Head(xSortEC, "Colour"), nullptr, 4, 1, nullptr, nullptr, 0, 0, &kColour.head};
    xVariableNode hidden{Head(xSyntVariableEC, "h"), nullptr, &kInteger, 0, 0, 0};
    // b's nonzero 0xFFFF field does not make it a Bitfield Component here, because the sort is an
    // enum.
    xVariableNode bits{Head(xVariableEC, "b"), nullptr, &kInteger, 0xFFFF, 0, 0};
    Attach(&colour.head, &hidden.head);
    Attach(&colour.head, &bits.head);
    ListSymbolNode(&colour.head, 0);
    EXPECT_EQ(Console(), "Sort Colour xEnum\n  Component b Integer\n") << "a bit field only in a struct or union";
}

// A type with a super type prints "inherits". An instance prints "instance of" with its type's
// name.
TEST_F(SymbolListingTest, TypedUnitsNameTheirType)
{
    xProcessNode processType{};
    processType.head = Head(xProcessTypeEC, "Base");
    xProcessNode derived{};
    derived.head = Head(xProcessTypeEC, "Derived");
    derived.superType = &processType;
    xServiceNode serviceType{};
    serviceType.head = Head(xServiceTypeEC, "SvT");
    xServiceNode service{};
    service.head = Head(xServiceEC, "Sv");
    service.superType = &serviceType;
    xServiceNode serviceDerived{};
    serviceDerived.head = Head(xServiceTypeEC, "SvD");
    serviceDerived.superType = &serviceType;
    xBlockNode blockType{Head(xBlockTypeEC, "BT"), nullptr, nullptr, nullptr, 1, -1, -1, -1, 0};
    // The second field links the block to its block type, as superType does for processes and
    // services.
    xBlockNode block{Head(xBlockEC, "Blk"), &blockType, nullptr, nullptr, 1, -1, -1, -1, 0};
    xBlockNode blockDerived{Head(xBlockTypeEC, "BD"), &blockType, nullptr, nullptr, 1, -1, -1, -1, 0};
    // Only the derived and instance nodes are listed; the base types appear just as names on those
    // lines.
    for (xSymbolNode* node : {&derived.head, &service.head, &serviceDerived.head, &block.head, &blockDerived.head})
        ListSymbolNode(node, 0);
    EXPECT_EQ(Console(),
              "Process type Derived inherits Base\nService Sv instance of SvT\nService type SvD inherits SvT\n"
              "Block Blk instance of BT\nBlock type BD inherits BT\n");
}

// --- sort lines by descriptor kind ---------------------------------------------

constexpr xSortDescriptor Plain(xSortKind kind, const char* name)
{
    // Every plain descriptor has size 4 and null links, so only the kind and the name differ
    // between them.
    return {kind, 0, 4, nullptr, name, nullptr, nullptr};
}

// The cases below index this array: 7 is PId, which prints xPredef like Integer, and 0 is Short,
// which prints no kind word.
xSortDescriptor kPlain[] = {Plain(xPredefShortInt, "Short"),
                            Plain(xUserdef, "U"),
                            Plain(xEmptyType, "E"),
                            Plain(xChoicePresent, "CP"),
                            Plain(xChoice, "Ch"),
                            Plain(xUnion, "Un"),
                            Plain(xUnionC, "UC"),
                            Plain(xPredefPId, "PId")};
// Listed as "Array (Integer, Rec)": the fourth field's name comes first, then the second field's
// name.
xArrayDescriptor kArray{Plain(xArray, "A"), &kRec.head, 3, &kInteger, 1};
// Listed as "Carray (4, Integer)": the count comes first, then the element name.
xArrayDescriptor kCarray{Plain(xCarray, "CA"), &kInteger, 4, nullptr, 0};
// Only the number shows: "ComBuf (16)".
xArrayDescriptor kComBuf{Plain(xComBuf, "CB"), &kInteger, 16, nullptr, 0};
xGeneralArrayDescriptor kGeneral{Plain(xGeneralArray, "GA"), &kInteger, &kRec.head, 0, 0, 0, 0};
xListSortDescriptor kString{Plain(xString, "St"), &kInteger, 0, 0};
// A null element leaves the name empty: "String (, ...)".
xListSortDescriptor kNoElement{Plain(xString, "Bare"), nullptr, 0, 0};
// The first number is printed as size=10.
xLStringDescriptor kLString{Plain(xLString, "LS"), &kInteger, 10, 4};
xPowerSetDescriptor kPowerSet{Plain(xPowerSet, "PS"), &kInteger, 8, 0};
// A list power set prints with the same wording as a plain PowerSet.
xListSortDescriptor kListPowerSet{Plain(xListPowerSet, "LPS"), &kInteger, 0, 0};
xListSortDescriptor kBag{Plain(xBag, "Bg"), &kInteger, 0, 0};
xRefSortDescriptor kRef{Plain(xRef, "R"), &kRec.head};
xRefSortDescriptor kOwn{Plain(xOwn, "O"), &kRec.head};
xRefSortDescriptor kOref{Plain(xOref, "OR"), &kRec.head};
xSyntypeDescriptor kInherits{Plain(xInherits, "N"), &kInteger};
xSyntypeDescriptor kSyntype{Plain(xSyntype, "Small"), &kInteger};

struct SortCase {
    xSortDescriptor* sort;
    const char* expected;
};

void PrintTo(const SortCase& c, std::ostream* out) { case_print::PrintQuoted(c.expected, out); }

// The line names the descriptor, not the node. Only with a null descriptor does the node's own
// name "node" appear.
const SortCase kSortCases[] = {
    {&kInteger, "Sort Integer xPredef\n"},
    {&kPlain[7], "Sort PId xPredef\n"},
    {&kPlain[0], "Sort Short\n"},
    {&kPlain[1], "Sort U xUserdef\n"},
    {&kColour.head, "Sort Colour xEnum\n"},
    {&kPlain[2], "Sort E xEmptyType\n"},
    {&kPlain[3], "Sort CP xChoicePresent\n"},
    {&kRec.head, "Sort Rec xStruct\n"},
    {&kPlain[4], "Sort Ch xChoice\n"},
    {&kPlain[5], "Sort Un xUnion\n"},
    {&kPlain[6], "Sort UC xUnionC\n"},
    {&kArray.head, "Sort A Array (Integer, Rec)\n"},
    {&kCarray.head, "Sort CA Carray (4, Integer)\n"},
    {&kComBuf.head, "Sort CB ComBuf (16)\n"},
    {&kGeneral.head, "Sort GA Array (Integer, Rec)\n"},
    {&kString.head, "Sort St String (Integer, ...)\n"},
    {&kNoElement.head, "Sort Bare String (, ...)\n"},
    {&kLString.head, "Sort LS LString (Integer, ...) size=10\n"},
    {&kPowerSet.head, "Sort PS PowerSet (Integer)\n"},
    {&kListPowerSet.head, "Sort LPS PowerSet (Integer)\n"},
    {&kBag.head, "Sort Bg Bag (Integer)\n"},
    {&kRef.head, "Sort R Ref (Rec)\n"},
    {&kOwn.head, "Sort O Own (Rec)\n"},
    {&kOref.head, "Sort OR Oref (Rec)\n"},
    {&kInherits.head, "Sort N Inherits Integer\n"},
    {&kSyntype.head, "Sort Small Syntype = Integer\n"},
    {nullptr, "Sort node\n"},
};

class SortLineTest : public TerminalTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortLineTest, NamesTheDescriptorAndItsComponents)
{
    const SortCase& c = GetParam();
    // The node's name is only ever seen in the null-descriptor case; c.sort supplies the name
    // otherwise.
    xSortNode node{Head(xSortEC, "node"), nullptr, 4, 1, nullptr, nullptr, 0, 0, c.sort};
    ListSymbolNode(&node.head, 0);
    EXPECT_EQ(Console(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SortLineTest, ::testing::ValuesIn(kSortCases),
                         [](const auto& info) { return NumberedCaseName(info.index, info.param.expected); });

// --- the command -------------------------------------------------------------

class SymbolTableCommandTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        // The sort with its literal, then the operator, hang under the shared test system.
        Attach(&gTestSystem.head, &colour.head);
        Attach(&colour.head, &red.head);
        Attach(&gTestSystem.head, &paint.head);
    }
    void TearDown() override
    {
        // gTestSystem outlives the fixture, so its child link is cleared. Otherwise it would keep
        // pointing at members about to be destroyed.
        gTestSystem.head.firstChild = nullptr;
        MonitorTest::TearDown();
    }
    // Types the answer, runs the command and returns everything the console received. The command
    // must always report Stay.
    std::string Run(const std::string& typed)
    {
        TypeInput(typed);
        EXPECT_EQ(CmdSymbolTable(nullptr, "SymbolTable"), xCommandOutcome::Stay);
        return Console();
    }

    xSortNode colour{Head(xSortEC, "Colour"), nullptr, 4, 1, nullptr, nullptr, 0, 0, &kColour.head};
    xLiteralNode red{Head(xLiteralEC, "red"), 0};
    // Each test gives paint its head before running, so the operator line reads "Operator paint".
    xProcedureNode paint{};
};

TEST_F(SymbolTableCommandTest, SortNameListsThatSortAloneAndLeavesTheTreeIntact)
{
    paint.head = Head(xOperatorEC, "paint");
    // The abbreviated, lower-case "col" finds Colour. Only Colour and its literal are listed, at
    // indent 0.
    EXPECT_EQ(Run(" col\n"), "Sort Colour xEnum\n  Literal red\n") << "its operator, a sibling, is left out";
    // Listing one sort does not unlink it from its sibling.
    EXPECT_EQ(colour.head.nextSibling, &paint.head);
}

TEST_F(SymbolTableCommandTest, WithoutArgumentTheRootsChildrenStartAtTheLeft)
{
    paint.head = Head(xOperatorEC, "paint");
    // An empty answer lists from the system root at indent 0, with its children two spaces in.
    EXPECT_EQ(Run("\n"), "System TestSystem\n  Sort Colour xEnum\n    Literal red\n  Operator paint\n");
}

TEST_F(SymbolTableCommandTest, DefaultAnswerListsTheWholeTable)
{
    paint.head = Head(xOperatorEC, "paint");
    // "-" gives the same whole listing as an empty answer.
    EXPECT_EQ(Run(" -\n"), "System TestSystem\n  Sort Colour xEnum\n    Literal red\n  Operator paint\n");
}

TEST_F(SymbolTableCommandTest, UnknownSortListsNothing)
{
    paint.head = Head(xOperatorEC, "paint");
    // An unknown name prints only the not-found line.
    EXPECT_EQ(Run(" Shape\n"), "Name was not found: Shape\n");
}

}  // namespace

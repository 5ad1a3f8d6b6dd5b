// Qualified names: when a name needs its path, how the path reads, and that the index agrees with the tree.
#include "trace_fixture.h"

#include <functional>
#include <string>

namespace {

using trace_test::TracedQuorvexTest;

// Builds only the header of a symbol node: the given kind, parent and name, with both link fields
// null, so a node is not part of the tree until InsertSymbolNode links it in.
xSymbolNode Head(xSymbolKind kind, xSymbolNode* parent, const char* name)
{
    return {kind, nullptr, nullptr, parent, name};
}

// A small system: two blocks holding processes whose names differ only in letter case, two sorts with an
// operator each, a channel pair, states of the same name, and a block of three instances.
class QualifiedNamesTest : public ::testing::Test {
protected:
    // Both resets come first so that no node or uniqueness answer left by another test is seen
    // here. B2 gets three instances, which is why paths through it carry an instance number, as in
    // "<<Block B2:1>>", while B1 with one instance reads "<<Block B1>>".
    void SetUp() override
    {
        ResetKernelGlobals();
        ResetQualifiedNames();
        system_.head = Head(xSystemEC, &SymbolTableRoot.head, "S");
        b1_.head = Head(xBlockEC, &system_.head, "B1");
        b1_.blockInstances = 1;
        b2_.head = Head(xBlockEC, &system_.head, "B2");
        b2_.blockInstances = 3;
        alpha_.head = Head(xProcessEC, &b1_.head, "Alpha");
        upperAlpha_.head = Head(xProcessEC, &b2_.head, "ALPHA");
        solo_.head = Head(xProcessEC, &b1_.head, "Solo");
        idle1_.head = Head(xStateEC, &alpha_.head, "Idle");
        idle2_.head = Head(xStateEC, &upperAlpha_.head, "Idle");
        sortT_.head = Head(xSortEC, &system_.head, "T");
        plusT_.head = Head(xOperatorEC, &system_.head, "+");
        sortU_.head = Head(xSortEC, &system_.head, "U");
        plusU_.head = Head(xOperatorEC, &system_.head, "+");
        channel_[0].head = Head(xChannelEC, &system_.head, "C");
        channel_[1].head = Head(xChannelEC, &system_.head, "C");
        // Linking each channel to the other makes the two "C" channels one pair, which the
        // namesake test below expects not to count as namesakes.
        channel_[0].twin = &channel_[1];
        channel_[1].twin = &channel_[0];
        // Each node is inserted after its parent, starting from the system node.
        for (xSymbolNode* node : {&system_.head, &b1_.head, &alpha_.head, &idle1_.head, &solo_.head, &b2_.head,
                                  &upperAlpha_.head, &idle2_.head, &sortT_.head, &plusT_.head, &sortU_.head,
                                  &plusU_.head, &channel_[0].head, &channel_[1].head})
            InsertSymbolNode(node);
    }

    // Resets again so that the next test starts from the same state SetUp relied on, with none of
    // this fixture's nodes remembered.
    void TearDown() override
    {
        ResetKernelGlobals();
        ResetQualifiedNames();
    }

    // The nodes are fixture members, so their addresses stay fixed for as long as the tree is used
    // in one test.
    xSystemNode system_ = {};
    xBlockNode b1_ = {}, b2_ = {};
    xProcessNode alpha_ = {}, upperAlpha_ = {}, solo_ = {};
    xStateNode idle1_ = {}, idle2_ = {};
    xSortNode sortT_ = {}, sortU_ = {};
    xProcedureNode plusT_ = {}, plusU_ = {};
    xChannelNode channel_[2] = {};
};

// Alpha and ALPHA differ only in letter case, so both need paths, and ALPHA's path names instance
// 1 of the three-instance block. The two "+" operators are told apart by their sort, "<<Type T>>".
// The twin channels, the unique Solo and the states stay bare.
TEST_F(QualifiedNamesTest, NamesDifferingOnlyInCaseAreWrittenWithTheirPaths)
{
    const struct {
        xSymbolNode* node;
        const char* expected;
    } cases[] = {
        {&alpha_.head, "<<Block B1>> Alpha"},
        {&upperAlpha_.head, "<<Block B2:1>> ALPHA"},
        {&solo_.head, "Solo"},
        {&idle1_.head, "Idle"},
        {&plusT_.head, "<<Type T>> +"},
        {&plusU_.head, "<<Type U>> +"},
        {&channel_[0].head, "C"},
        {&channel_[1].head, "C"},
        {&system_.head, "S"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(QualifiedSymbolName(c.node), c.expected) << c.node->name;
}

// The measured form copies nothing for a name that needs no path, and must still read the same.
TEST_F(QualifiedNamesTest, MeasuredNameReadsAsTheQualifiedName)
{
    // A state and a process with null names check that the measured and copied forms agree on a
    // nameless node too.
    xStateNode unnamed = {};
    unnamed.head = Head(xStateEC, &alpha_.head, nullptr);
    xProcessNode unnamedProcess = {};
    unnamedProcess.head = Head(xProcessEC, &b1_.head, nullptr);
    for (xSymbolNode* node : {&alpha_.head, &upperAlpha_.head, &solo_.head, &idle1_.head, &plusT_.head,
                              &channel_[1].head, &system_.head, &unnamed.head, &unnamedProcess.head}) {
        const std::string measured(QualifiedSymbolNameView(node));
        EXPECT_EQ(measured, QualifiedSymbolName(node)) << measured;
    }
}

// HasNamesake walks the whole tree from the root. Alpha finds ALPHA despite the case difference,
// and neither channel counts its twin.
TEST_F(QualifiedNamesTest, NamesakeTestIgnoresCaseAndTheChannelTwin)
{
    EXPECT_TRUE(HasNamesake(&alpha_.head, &SymbolTableRoot.head));
    EXPECT_FALSE(HasNamesake(&solo_.head, &SymbolTableRoot.head));
    EXPECT_FALSE(HasNamesake(&channel_[0].head, &SymbolTableRoot.head));
    EXPECT_FALSE(HasNamesake(&channel_[1].head, &SymbolTableRoot.head));
    EXPECT_TRUE(IsNameNotUnique(&idle1_.head)) << "states share names; they are only never qualified";
}

TEST_F(QualifiedNamesTest, PathLevelsNameTheBlockInstanceFromTheKey)
{
    // The key picks the block instance in the path: key 0 reads 1, key 1 reads 2, and key 5,
    // beyond the three instances, still reads 3.
    for (const auto& [key, expected] : {std::pair{0, "<<Block B2:1>>"}, {1, "<<Block B2:2>>"}, {5, "<<Block B2:3>>"}}) {
        xTextBuffer buffer = NewTextBuffer(16);
        AppendSymbolPath(buffer, &upperAlpha_.head, key);
        TerminateTextBuffer(buffer);
        EXPECT_STREQ(TextBufferText(buffer), expected) << key;
        FreeTextBuffer(&buffer);
    }
}

// Setting blockInstanceGroup makes Solo need its path although no other node shares its name.
TEST_F(QualifiedNamesTest, ProcessOfABlockInstanceGroupAlwaysNeedsItsPath)
{
    solo_.blockInstanceGroup = 1;
    EXPECT_TRUE(IsNameNotUnique(&solo_.head));
    EXPECT_STREQ(QualifiedSymbolName(&solo_.head), "<<Block B1>> Solo");
}

// The index is built by the first query, before "solo" exists. Only after ForgetNameUniqueness
// does the next query see the new node, and then each of the two names counts the other.
TEST_F(QualifiedNamesTest, StartUpRebuildsTheIndexForANewTree)
{
    EXPECT_FALSE(IsNameNotUnique(&solo_.head));
    xProcessNode other = {};
    other.head = Head(xProcessEC, &b2_.head, "solo");
    InsertSymbolNode(&other.head);
    ForgetNameUniqueness();
    EXPECT_TRUE(IsNameNotUnique(&solo_.head));
    EXPECT_TRUE(IsNameNotUnique(&other.head));
}

// Frames are linked through callerFrame from the top down. Top (Work) calls middle (another
// procedure), which calls bottom (Work). Top therefore finds one more Work frame below it and
// reads "Work:2", while bottom alone reads "Work:1". The frame of the other procedure adds nothing
// to the count.
TEST_F(QualifiedNamesTest, StackedEntryCountsTheRecursionDepth)
{
    xProcedureNode procedure = {};
    procedure.head = Head(xProcedureEC, &b1_.head, "Work");
    InsertSymbolNode(&procedure.head);
    ForgetNameUniqueness();
    xProcedureNode other = {};
    xProcedureInstance bottom = {}, middle = {}, top = {};
    bottom.procedureNode = &procedure;
    middle.procedureNode = &other;
    middle.callerFrame = &bottom;
    top.procedureNode = &procedure;
    top.callerFrame = &middle;
    EXPECT_STREQ(StackedEntryName(&bottom), "Work:1");
    EXPECT_STREQ(StackedEntryName(&top), "Work:2");
}

// On the real system the index answers exactly what a walk of the tree answers, for every node.
TEST_F(TracedQuorvexTest, UniquenessIndexAgreesWithTheTreeWalkEverywhere)
{
    int nodes = 0;
    // Recursion over firstChild and nextSibling reaches every node, so the check covers the whole
    // generated tree, not just the small one above.
    std::function<void(xSymbolNode*)> visit = [&](xSymbolNode* node) {
        ++nodes;
        EXPECT_EQ(IsNameNotUnique(node), HasNamesake(node, &SymbolTableRoot.head)) << node->name;
        for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
            visit(child);
    };
    visit(&SymbolTableRoot.head);
    // More than 200 nodes shows that the walk really went through the full system rather than
    // stopping near the root.
    EXPECT_GT(nodes, 200);
    // The startup node of a producer's group reads "-", qualified by the block that holds it.
    EXPECT_STREQ(QualifiedSymbolName(&xQuorvex.producer[0].group.startup.head), "<<Block Producers>> -");
    EXPECT_STREQ(QualifiedSymbolName(&xQuorvex.requestWrite.head), "requestWrite");
}

TEST_F(TracedQuorvexTest, MeasuredNameAgreesWithTheQualifiedNameEverywhere)
{
    // The same full walk, this time comparing the measured form with the copied one at every node.
    std::function<void(xSymbolNode*)> visit = [&](xSymbolNode* node) {
        const std::string measured(QualifiedSymbolNameView(node));
        EXPECT_EQ(measured, QualifiedSymbolName(node));
        for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
            visit(child);
    };
    visit(&SymbolTableRoot.head);
    EXPECT_EQ(QualifiedSymbolNameView(&xQuorvex.producer[0].group.startup.head), "<<Block Producers>> -");
}

}  // namespace

// Symbol tree insertion, counter resets, signal sets, type scopes and the run-time's own nodes.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel_fixture.h"
#include "runtime/kernel/symbols.h"

namespace {

using kernel_test::KernelTest;

// Both link fields start null, so only InsertSymbolNode sets a head's first child and next
// sibling; kind, parent and name are the only inputs a test gives.
xSymbolNode MakeHead(xSymbolKind kind, xSymbolNode* parent, const char* name)
{
    return xSymbolNode{kind, nullptr, nullptr, parent, name};
}

// Sorts and syntypes share the text "Type"; xCommandEC and the out-of-range values 31 and -1 all
// answer an empty string rather than failing.
TEST(SymbolKindTextTest, TextsOfTheKinds)
{
    const struct {
        xSymbolKind kind;
        const char* text;
    } cases[] = {
        {xRemoteVariableEC, "Remote variable"},
        {xSignalrouteEC, "Signalroute"},
        {xSubstructureEC, "Substructure"},
        {xProcessTypeEC, "Process type"},
        {xStartupSignalEC, "Startup signal"},
        {xSortEC, "Type"},
        {xSyntypeEC, "Type"},
        {xCompoundStmtEC, "Compound stmt"},
        {xSyntVariableEC, "Synthesized variable"},
        {xCommandEC, ""},
        {static_cast<xSymbolKind>(31), ""},
        {static_cast<xSymbolKind>(-1), ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(SymbolKindText(c.kind), c.text) << c.kind;
}

TEST(InsertSymbolNodeTest, ChildrenKeepInsertionOrder)
{
    // The parent is inserted first, with no parent of its own, so it heads the tree before any
    // child joins it.
    xSymbolNode parent = MakeHead(xBlockEC, nullptr, "B");
    xSymbolNode a = MakeHead(xSignalEC, &parent, "a");
    xSymbolNode b = MakeHead(xSignalEC, &parent, "b");
    xSymbolNode c = MakeHead(xSignalEC, &parent, "c");
    a.nextSibling = &c;  // stale links from an earlier run are cleared
    // Each child goes to the end of its parent's list: a first, then b after a, then c after b,
    // which overwrites a's stale link to c.
    for (xSymbolNode* n : {&parent, &a, &b, &c})
        InsertSymbolNode(n);
    EXPECT_EQ(parent.firstChild, &a);
    EXPECT_EQ(a.nextSibling, &b);
    EXPECT_EQ(b.nextSibling, &c);
    // A null next sibling ends the list, so c must not keep any earlier link.
    EXPECT_EQ(c.nextSibling, nullptr);
}

// Statistics of a derived process live in its type: only the type and plain processes are cleared.
TEST(InsertSymbolNodeTest, ProcessCountersResetByKindAndSuperType)
{
    // Cleared covers the symbol counters, startCount and maxPortLength; nextInstanceNumber is
    // judged apart, since a plain process goes back to 1 even when derived while a process type
    // keeps its 7.
    struct Case {
        xSymbolKind kind;
        bool hasSuperType;
        bool cleared;
        std::int32_t instanceNumberAfter;
    } cases[] = {
        {xProcessEC, false, true, 1},
        {xProcessEC, true, false, 1},
        {xProcessTypeEC, false, true, 7},
        {xProcessTypeEC, true, true, 7},
    };
    for (const Case& c : cases) {
        // With highestSymbol 2 the counters run over entries 0..2, so checking entries 0 and 2
        // covers both ends of the range.
        std::int32_t counters[3] = {5, 5, 5};
        xProcessNode type{};
        xProcessNode node{};
        node.head = MakeHead(c.kind, nullptr, "P");
        node.symbolCounters = counters;
        node.highestSymbol = 2;
        node.startCount = 4;
        node.maxPortLength = 9;
        node.nextInstanceNumber = 7;
        node.superType = c.hasSuperType ? &type : nullptr;
        InsertSymbolNode(&node.head);
        const std::int32_t expected = c.cleared ? 0 : 5;
        EXPECT_EQ(counters[0], expected);
        EXPECT_EQ(counters[2], expected);
        EXPECT_EQ(node.startCount, c.cleared ? 0 : 4);
        EXPECT_EQ(node.maxPortLength, c.cleared ? 0 : 9);
        EXPECT_EQ(node.nextInstanceNumber, c.instanceNumberAfter);
    }
}

TEST(InsertSymbolNodeTest, StateCountersSizedByOwningUnit)
{
    // Four entries, where only three are in range: entry 3 keeps its 3 to show the reset stops at
    // inputCount.
    std::int32_t counters[4] = {3, 3, 3, 3};
    xProcedureNode procedure{};
    procedure.head = MakeHead(xProcedureEC, nullptr, "Proc");
    procedure.inputCount = 2;
    xStateNode state{};
    // The state's parent is the procedure, so the procedure's inputCount of 2 sizes the reset.
    state.head = MakeHead(xStateEC, &procedure.head, "S");
    state.transitionCounters = counters;
    InsertSymbolNode(&state.head);
    // entries 0..inputCount: one per input plus the continuous signal
    EXPECT_EQ(counters[0], 0);
    EXPECT_EQ(counters[2], 0);
    EXPECT_EQ(counters[3], 3);
}

TEST(InsertSymbolNodeTest, ServiceCountersFollowTheProcessRule)
{
    // With highestSymbol 1, entry 1 is the last counter, so it shows whether the whole range was
    // touched.
    std::int32_t counters[2] = {1, 1};
    xServiceNode type{};
    xServiceNode service{};
    service.head = MakeHead(xServiceEC, nullptr, "Srv");
    service.symbolCounters = counters;
    service.highestSymbol = 1;
    service.startCount = 2;
    service.superType = &type;
    InsertSymbolNode(&service.head);
    EXPECT_EQ(counters[1], 1);
    service.superType = nullptr;
    // The same node is inserted a second time after its superType is removed, and this time the
    // counters and startCount are cleared.
    InsertSymbolNode(&service.head);
    EXPECT_EQ(counters[1], 0);
    EXPECT_EQ(service.startCount, 0);
}

TEST(IsSignalInSetTest, MembershipAndNullSet)
{
    xSignalDefNode a{}, b{}, c{};
    // The set ends at its first null entry; c is absent from it and a null set holds nothing.
    xSignalDefNode* set[] = {&a, &b, nullptr};
    EXPECT_TRUE(IsSignalInSet(&a, set));
    EXPECT_TRUE(IsSignalInSet(&b, set));
    EXPECT_FALSE(IsSignalInSet(&c, set));
    EXPECT_FALSE(IsSignalInSet(&a, nullptr));
}

TEST(ScopeForTypeTest, InnermostUnitInheritingTheType)
{
    xSymbolNode* bindings[] = {nullptr, nullptr};
    xSystemNode system{MakeHead(xSystemEC, nullptr, "S"), bindings, nullptr, -1, -1, -1};
    xSignalDefNode s0{}, s1{};
    xSignalDefNode* inputs[] = {&s0, &s1, nullptr};
    xProcessNode type{};
    type.head = MakeHead(xProcessTypeEC, &system.head, "T");
    type.validInputs = inputs;
    xProcessNode derived{};
    derived.head = MakeHead(xProcessEC, &system.head, "D");
    derived.superType = &type;
    derived.validInputs = inputs;
    xProcedureNode inner{};
    inner.head = MakeHead(xProcedureEC, &derived.head, "Q");

    // Starting from Q, the walk goes up to D, whose superType is T, so D is the innermost unit
    // that inherits T.
    EXPECT_EQ(FindScopeForType(&inner.head, &type.head), &derived.head);
    // An ancestor that is the type itself is its own scope, as is Q for Q; a node outside the
    // chain gives null.
    EXPECT_EQ(FindScopeForType(&inner.head, &system.head), &system.head);
    EXPECT_EQ(FindScopeForType(&inner.head, &inner.head), &inner.head);
    xProcessNode unrelated{};
    EXPECT_EQ(FindScopeForType(&inner.head, &unrelated.head), nullptr);
    // Index 1 of the inputs array of the scope found for T is s1; the unrelated node has no scope,
    // so its lookup is null.
    EXPECT_EQ(LookupScopeBinding(&inner.head, &type.head, 1), &s1.head);
    EXPECT_EQ(LookupScopeBinding(&inner.head, &unrelated.head, 0), nullptr);
}

TEST_F(KernelTest, SpecialNodesAfterStartUp)
{
    EXPECT_STREQ(SymbolTableRoot.head.name, "SymbolTableRoot");
    EXPECT_EQ(SymbolTableRoot.head.kind, xSystemEC);
    EXPECT_EQ(SymbolTableRoot.head.parent, nullptr);
    EXPECT_EQ(SymbolTableRoot.traceLevel, -1);
    EXPECT_EQ(SymbolTableRoot.grTraceLevel, -1);
    EXPECT_EQ(SymbolTableRoot.mscLevel, -1);
    // env and the run-time's start-up signal hang below the root, in that order
    EXPECT_EQ(SymbolTableRoot.head.firstChild, &xEnvNode.head);
    EXPECT_EQ(xEnvNode.head.nextSibling, &xStartupSignalNode.head);
    EXPECT_STREQ(xStartupSignalNode.head.name, "-");
    EXPECT_EQ(xEnvNode.maxInstances, 1);
    EXPECT_EQ(xEnvNode.priority, 100);
    EXPECT_EQ(xEnvNode.PAD, nullptr);

    // Apart from the start state's 0, each of these state nodes has a negative number, no parent
    // and an empty diagram reference.
    const struct {
        const xStateNode* node;
        const char* name;
        std::int32_t number;
    } states[] = {{&xStartStateNode, "start state", 0},
                  {&xRpcWaitStateNode, "pWAIT_rpc", -3},
                  {&xDecisionErrorStateNode, "decision error state", -2}};
    for (const auto& s : states) {
        EXPECT_STREQ(s.node->head.name, s.name);
        EXPECT_EQ(s.node->stateNumber, s.number);
        EXPECT_EQ(s.node->head.parent, nullptr);
        EXPECT_STREQ(s.node->diagramReference, "");
    }
    EXPECT_STREQ(xContSignalNode.head.name, "cont signal");
    EXPECT_EQ(xContSignalNode.recordSize, xSignalRecordSize);
    EXPECT_STREQ(xNoneSignalNode.head.name, "NONE");
    EXPECT_STREQ(xNullProcessNode.head.name, "null");
    EXPECT_EQ(xNullProcessNode.maxInstances, 1);
    // The scheduler holds the decision error node itself, not a copy of it.
    EXPECT_EQ(Scheduler().decisionErrorState, &xDecisionErrorStateNode);
}

}  // namespace

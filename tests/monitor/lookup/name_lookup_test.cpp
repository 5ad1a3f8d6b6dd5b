// Name lookup over the kernel's fixture system: exact and abbreviated names, ambiguity, paths, visibility, inherited timers.
#include "monitor/lookup/name_lookup.h"
#include "monitor/lookup/instance_readers.h"
#include "monitor/lookup/qualified_names.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel_fixture_system.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace kernel_test;

namespace {

// The fixture system with a few more nodes: a process Pinger (so Ping also abbreviates it), a state
// "Idle" in Pong too, an implicit state, and the process type MidType (own timer ownTick) inheriting
// from BaseType (timer baseTick), of which Loop is an instance.
class NameLookupTest : public SignalKernelTest {
protected:
    // Pinger sits beside Ping and Pong at the root. Pong gains a second Idle and the implicit
    // Hidden. Loop's type chain becomes MidType and then BaseType, so a Loop instance sees both
    // ownTick and baseTick. Every added node is a fixture member, so it lives exactly as long as
    // the test.
    void SetUp() override
    {
        SignalKernelTest::SetUp();
        ForgetNameUniqueness();
        pinger.head = {xProcessEC, nullptr, nullptr, &SymbolTableRoot.head, "Pinger"};
        InsertSymbolNode(&pinger.head);
        Attach(&pongIdle.head, &sys->pong.head);
        Attach(&hidden.head, &sys->pong.head);
        baseType.head = {xProcessTypeEC, nullptr, nullptr, &SymbolTableRoot.head, "BaseType"};
        InsertSymbolNode(&baseType.head);
        Attach(&baseTick.head, &baseType.head);
        midType.head = {xProcessTypeEC, nullptr, nullptr, &SymbolTableRoot.head, "MidType"};
        midType.superType = &baseType;
        InsertSymbolNode(&midType.head);
        Attach(&ownTick.head, &midType.head);
        sys->loop.superType = &midType;
    }

    void TearDown() override
    {
        // The reader's buffered input and its stream pointer are cleared before the file is
        // closed, so no later read can reach a closed stream.
        ResetCommandInput();
        SetCommandInputStream(nullptr);
        if (input_ != nullptr) std::fclose(input_);
        ResetQualifiedNames();
        SignalKernelTest::TearDown();
    }

    static void Attach(xSymbolNode* node, xSymbolNode* parent) { SignalSystem::Attach(node, parent); }

    // The typed lines replace whatever was left of earlier input.
    void Type(const std::string& lines)
    {
        // Dropping the rest of the earlier line first means the new text is the only input left.
        ResetCommandInput();
        if (input_ != nullptr) std::fclose(input_);
        input_ = StreamWith(lines);
        SetCommandInputStream(input_);
    }

    // Resolves the first token of the line as a command argument would be.
    xSymbolNode* Resolve(const std::string& line, xLookupMask mask, xSymbolNode* context = nullptr)
    {
        // The newline ends the typed line. ResolveQualifiedName may read further tokens of that
        // line, such as the "Idle" after a path, from the same stream. The search starts at the
        // root, and a non-null context narrows which names are visible.
        Type(line + "\n");
        char text[kTokenTextSize];
        const xToken token = ReadToken(text);
        return ResolveQualifiedName(token, text, mask, &SymbolTableRoot.head, context);
    }

    static xStateNode MakeState(const char* name, std::int32_t number)
    {
        xStateNode state{};
        state.head = {xStateEC, nullptr, nullptr, nullptr, name};
        state.stateNumber = number;
        return state;
    }
    static xSignalDefNode MakeTimer(const char* name)
    {
        xSignalDefNode timer{};
        timer.head = {xTimerEC, nullptr, nullptr, nullptr, name};
        return timer;
    }

    xProcessNode pinger{};
    xStateNode pongIdle = MakeState("Idle", 1);
    // Hidden's implicit state number is what keeps it out of every search, as the search cases
    // show.
    xStateNode hidden = MakeState("Hidden", xImplicitStateNumber);
    xProcessNode baseType{};
    xProcessNode midType{};
    xSignalDefNode baseTick = MakeTimer("baseTick");
    xSignalDefNode ownTick = MakeTimer("ownTick");
    std::FILE* input_ = nullptr;
};

constexpr xLookupMask kProcesses = MaskOf(xProcessEC);
constexpr xLookupMask kStates = MaskOf(xStateEC);
constexpr xLookupMask kTimers = MaskOf(xTimerEC);

struct SearchCase {
    const char* text;
    xLookupMask mask;
    const char* found;  // the name found, or null
    xLookupStatus status;
};

TEST_F(NameLookupTest, SearchPrefersExactNamesAndRequiresUniqueAbbreviations)
{
    // Each case searches from the root with no context. "P" abbreviates three processes, so it is
    // ambiguous. "Idle" is an exact name under both Ping and Pong, so exactness does not settle
    // it.
    const SearchCase cases[] = {
        {"Ping", kProcesses, "Ping", xLookupStatus::Found},     // exact beats the abbreviation of Pinger
        {"ping", kProcesses, "Ping", xLookupStatus::Found},     // letter case ignored
        {"Pinge", kProcesses, "Pinger", xLookupStatus::Found},  // a unique abbreviation
        {"P", kProcesses, nullptr, xLookupStatus::Ambiguous},   // Ping, Pinger, Pong
        {"Busy", kStates, "Busy", xLookupStatus::Found},        // found below its process
        {"Idle", kStates, nullptr, xLookupStatus::Ambiguous},   // full in both Ping and Pong
        {"Hidden", kStates, nullptr, xLookupStatus::NotFound},  // implicit states are never found
        {"Nobody", kProcesses, nullptr, xLookupStatus::NotFound},
    };
    for (const SearchCase& c : cases) {
        const xLookupResult result = SearchScope(c.text, &SymbolTableRoot.head, c.mask, nullptr);
        EXPECT_EQ(result.status, c.status) << c.text;
        if (c.found != nullptr) {
            // The node is only checked where a name is expected, because ambiguous and missing
            // results carry no node to compare.
            EXPECT_STREQ(result.node->name, c.found) << c.text;
        }
    }
}

// A timer declared in a type that inherits must be found there, not lost to the parent type's search.
TEST_F(NameLookupTest, TypeOwnTimersAreFoundBeforeInheritedOnes)
{
    const struct {
        xSymbolNode* scope;
        const char* text;
        xSignalDefNode* found;
    } cases[] = {
        {&midType.head, "ownTick", &ownTick},     {&midType.head, "baseTick", &baseTick},
        {&sys->loop.head, "ownTick", &ownTick},  // an instance of the type: its timers are the type's
        {&sys->loop.head, "baseTick", &baseTick}, {&midType.head, "noTick", nullptr},
    };
    // Searching from MidType or from the instance Loop reaches ownTick in MidType itself and
    // baseTick through its parent BaseType. "noTick" exists in neither.
    for (const auto& c : cases) {
        const xLookupResult result = SearchScope(c.text, c.scope, kTimers, nullptr);
        if (c.found == nullptr) {
            EXPECT_EQ(result.status, xLookupStatus::NotFound) << c.text;
        } else {
            EXPECT_EQ(result.status, xLookupStatus::Found) << c.text;
            EXPECT_EQ(result.node, &c.found->head) << c.text;
        }
    }
}

TEST_F(NameLookupTest, PathsQualifyAnAmbiguousName)
{
    // Console keeps everything printed during the test, so the last check expects both messages,
    // one after the other.
    EXPECT_EQ(Resolve("Idle", kStates), nullptr);
    EXPECT_EQ(Console(), "Name was ambiguous: Idle\n");
    // Both path forms qualify the name: "<<process Ping>> Idle" and "process Pong / Idle". An
    // unknown process in the path reports that process's name, not the state's.
    EXPECT_EQ(Resolve("<<process Ping>> Idle", kStates), &sys->pingIdle.head);
    EXPECT_EQ(Resolve("process Pong / Idle", kStates), &pongIdle.head);
    EXPECT_EQ(Resolve("<<process Nobody>> Idle", kStates), nullptr);
    EXPECT_EQ(Console(), "Name was ambiguous: Idle\nName was not found: Nobody\n");
}

TEST_F(NameLookupTest, KeywordsNameTheSpecialProcesses)
{
    // "null" and "env" name the special process nodes. ":" is no name at all, so it resolves to
    // null and prints "No name found".
    EXPECT_EQ(Resolve("null", kProcesses), &xNullProcessNode.head);
    EXPECT_EQ(Resolve("env", kProcesses), &xEnvNode.head);
    EXPECT_EQ(Resolve(":", kProcesses), nullptr);
    EXPECT_EQ(Console(), "No name found\n");
}

TEST_F(NameLookupTest, ASignalContextAdmitsOnlyTheProcessesThatReceiveIt)
{
    // Under the context of sigPrio, Ping is visible and Pong is not. Pong is visible again with no
    // context. So "P", ambiguous without a context, resolves to Ping alone here.
    EXPECT_TRUE(IsNameVisible(&sys->ping.head, kProcesses, &sys->sigPrio.head));
    EXPECT_FALSE(IsNameVisible(&sys->pong.head, kProcesses, &sys->sigPrio.head));
    EXPECT_TRUE(IsNameVisible(&sys->pong.head, kProcesses, nullptr));
    EXPECT_EQ(Resolve("P", kProcesses, &sys->sigPrio.head), &sys->ping.head);
}

TEST_F(NameLookupTest, CandidatesAreListedInTreeOrder)
{
    // Loop's timers are listed from its type chain, MidType's ownTick before BaseType's baseTick,
    // each followed by one space.
    ListNameCandidates(kTimers, &sys->loop.head, nullptr, 0);
    EXPECT_EQ(Console(), "ownTick baseTick ");
}

TEST_F(NameLookupTest, InstancesAreFoundByNumber)
{
    // Two Ping instances are made, and the newer one comes first, as the next check shows.
    xProcessInstance* first = SignalSystem::InState(&sys->ping, 1);
    xProcessInstance* second = SignalSystem::InState(&sys->ping, 1);
    EXPECT_EQ(FirstActiveInstance(&sys->ping.head), second);  // newest first
    EXPECT_EQ(FindActiveInstance(&sys->ping.head, first->Self.local->instanceNumber), first);
    EXPECT_EQ(FindActiveInstance(&sys->ping.head, 99), nullptr);
    EXPECT_EQ(FirstActiveInstance(&xNullProcessNode.head), nullptr);
}

struct InstanceCase {
    const char* typed;
    int expected;  // the instance number read, 0 for none
    const char* console;
};

TEST_F(NameLookupTest, ProcessInstancesAreReadByNameAndNumber)
{
    // Pong gets one instance, and Ping gets two, numbered 1 and 2.
    SignalSystem::InState(&sys->pong, 1);
    SignalSystem::InState(&sys->ping, 1);
    SignalSystem::InState(&sys->ping, 1);
    // With two Ping instances, a bare name asks for the number. "Ping:?" lists the numbers newest
    // first ("2 1") and then asks. A number too large to read is reported as not active, not as
    // illegal. "null" yields no instance and prints nothing.
    const InstanceCase cases[] = {
        {"Pong\n", 1, ""},  // the only instance is taken without asking
        {"Ping:2\n", 2, ""},
        {"Ping\n1\n", 1, "More than one active instance\nInstance number : "},
        {"Ping:?\n2\n", 2, "2 1 : "},
        {"Ping:3\n", 0, "Instance with specified number is not active\n"},
        {"Ping:x\n", 0, "Illegal instance number\n"},
        {"Ping:99999999999\n", 0, "Instance with specified number is not active\n"},
        {"Loop\n", 0, "No active instance\n"},
        {"null\n", 0, ""},
    };
    for (const InstanceCase& c : cases) {
        Type(c.typed);
        // Only what this case printed is compared, because the console keeps the output of the
        // earlier cases.
        const std::size_t before = Console().size();
        xSymbolNode* process = nullptr;
        xProcessInstance* instance = ReadProcessInstance("Process : ", &process, nullptr);
        EXPECT_EQ(instance != nullptr ? instance->Self.local->instanceNumber : 0, c.expected) << c.typed;
        EXPECT_EQ(Console().substr(before), c.console) << c.typed;
    }
}

TEST_F(NameLookupTest, TheValueReaderReadsPIdsByName)
{
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    // Installing the readers makes the xHooks reader answer from this lookup: 1 with the PId of
    // Pong:1 or the null PId, and 0 for Loop, which has no instance. The hooks are reset at the
    // end of the test.
    InstallInstanceReaders();
    xPId pid = xNotDefinedPId;
    Type("Pong:1\n");
    EXPECT_EQ(xHooks.ReadProcessInstance(" (PId) : ", &pid), 1);
    EXPECT_TRUE(IsPIdEqual(pid, pong->Self));
    Type("null\n");
    EXPECT_EQ(xHooks.ReadProcessInstance(" (PId) : ", &pid), 1);
    EXPECT_TRUE(IsNullPId(pid));
    Type("Loop\n");
    EXPECT_EQ(xHooks.ReadProcessInstance(" (PId) : ", &pid), 0);
    ResetReaderHooks();
}

}  // namespace

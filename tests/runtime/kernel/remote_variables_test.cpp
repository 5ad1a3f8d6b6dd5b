// Import and view of remote variables, remote procedure exporters, type-instance scopes and named values.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "remote_fixture.h"
#include "runtime/host/host.h"
#include "runtime/kernel/create_stop.h"
#include "runtime/kernel/error_reports.h"
#include "runtime/kernel/remote_variables.h"

#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

// Tests the import and view of remote variables, the search for a remote procedure's exporter, the
// scope check between two process nodes and the lookup of named values, on the processes the
// remote fixture builds. Each test makes instances with NewInstance, calls the kernel function and
// checks the pointer or value it answers, the console text and xKernel.xErrorFlag. A successful
// read answers the address of the variable in the exporter's own data. A failed read prints an
// error block and answers a shared zero-filled area. RemoteFailureTest runs every failure through
// both the import and the view and matches the printed report piece by piece.
bool IsZeroFilled(const void* area, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(area);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// Walks the instance's Services list and answers the first service whose node is the given one, or
// nullptr when none matches.
xServiceInstance* ServiceOf(xProcessInstance* instance, xServiceNode* node)
{
    for (xServiceInstance* service = instance->Services; service != nullptr; service = service->next)
        if (service->serviceNode == node) return service;
    return nullptr;
}

// Svc lives, but its Reader service, which exports "shared", has stopped.
xProcessInstance* SvcWithoutReader(SignalSystem& sys)
{
    xProcessInstance* svc = sys.NewSvc();
    xServiceInstance* reader = ServiceOf(svc, &sys.reader);
    ReleaseServiceInstance(&reader);
    // After the release, ActiveSrv is set to whatever now heads the Services list, so the
    // instance's active service is not the record just released.
    svc->ActiveSrv = svc->Services;
    return svc;
}

class RemoteVariablesTest : public RemoteKernelTest {
protected:
    // "shared" read both ways: imported through its exporters and viewed through its revealers.
    std::array<void*, 2> ReadShared(xPId pid, int explicitPId, xProcessInstance* reader)
    {
        // Both reads are answered by different kernel lookups; the view gets the name and the size
        // 8 for its report. Returning both in one array lets each test run the same check on each
        // way of reading.
        return {ImportRemoteVariable(&remote->shared, pid, explicitPId, reader),
                ViewRevealedVariable(remote->sharedRevealers, pid, explicitPId, reader, "shared", 8)};
    }
};

TEST_F(RemoteVariablesTest, ReadsTheExportersVariableInPlace)
{
    xProcessInstance* counter = remote->counterL.NewInstance();
    xProcessInstance* user = remote->userL.NewInstance();
    RemoteSystem::Counter(counter)->count = 41;

    // Count starts at 41. Each pass bumps it after the address check, and the answer then reads
    // 42, then 43, which shows it points at the live variable and not at a copy.
    for (void* answer : ReadShared(xNullPId, 0, user)) {
        ASSERT_EQ(answer, &RemoteSystem::Counter(counter)->count);
        RemoteSystem::Counter(counter)->count += 1;
        EXPECT_EQ(*static_cast<std::int64_t*>(answer), RemoteSystem::Counter(counter)->count);
    }
    // An empty console and a clear error flag show that a successful read prints no report.
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(xKernel.xErrorFlag, 0);
}

TEST_F(RemoteVariablesTest, AnExplicitPIdChoosesThatInstance)
{
    xProcessInstance* first = remote->counterL.NewInstance();
    xProcessInstance* second = remote->counterL.NewInstance();
    xProcessInstance* user = remote->userL.NewInstance();
    // With explicitPId 1 and each instance's own PId, both reads must land in that instance's
    // count, so the second counter is not hidden by the first.
    for (xProcessInstance* named : {first, second})
        for (void* answer : ReadShared(named->Self, 1, user))
            EXPECT_EQ(answer, &RemoteSystem::Counter(named)->count);
    EXPECT_EQ(xKernel.xErrorFlag, 0);
}

TEST_F(RemoteVariablesTest, AServiceExportsFromItsOwnRecord)
{
    xProcessInstance* svc = sys->NewSvc();
    // The service instance record is reinterpreted as xWorkerData to reach svcTickWord, the
    // variable the Reader service exports.
    auto* reader = reinterpret_cast<xWorkerData*>(ServiceOf(svc, &sys->reader));
    ASSERT_NE(reader, nullptr);
    // With 0, the lookup finds the exporter itself; with 1, svc is named. Either way the answer
    // must be the service's word, not a word in the process data.
    for (const int explicitPId : {0, 1})
        for (void* answer : ReadShared(explicitPId ? svc->Self : xNullPId, explicitPId, svc))
            EXPECT_EQ(answer, &reader->svcTickWord);
    EXPECT_EQ(xKernel.xErrorFlag, 0);
}

// In a block type, an import reaches the exporter in its own block instance, not the first that lives.
TEST_F(RemoteVariablesTest, ImportInABlockTypeStaysInTheImportersBlock)
{
    xProcessInstance* counterL = remote->counterL.NewInstance();
    xProcessInstance* counterR = remote->counterR.NewInstance();
    // UserL and deep must reach counterL and userR must reach counterR, although counterL is the
    // first counter made.
    const struct {
        xProcessInstance* importer;
        xProcessInstance* exporter;
    } cases[] = {
        {remote->userL.NewInstance(), counterL},
        {remote->userR.NewInstance(), counterR},
        {remote->deep.NewInstance(), counterL},
    };
    for (const auto& c : cases) {
        // Labels any failure with the importer's process name.
        SCOPED_TRACE(c.importer->processNode->head.name);
        EXPECT_EQ(ImportRemoteVariable(&remote->paired, xNullPId, 0, c.importer),
                  &RemoteSystem::Counter(c.exporter)->count);
    }
    EXPECT_EQ(xKernel.xErrorFlag, 0);
}

TEST_F(RemoteVariablesTest, FindExporterAnswersAReachableLiveExporter)
{
    xProcessInstance* userL = remote->userL.NewInstance();
    xProcessInstance* userR = remote->userR.NewInstance();
    // Before any counter lives, FindExporter answers the null PId.
    EXPECT_TRUE(IsNullPId(FindExporter(&remote->ask, userL)));

    xProcessInstance* counterL = remote->counterL.NewInstance();
    xProcessInstance* counterR = remote->counterR.NewInstance();
    // Ask from userR is answered by counterL while counterR also lives, but reset from each user
    // is answered by the counter in its own block.
    EXPECT_TRUE(IsPIdEqual(FindExporter(&remote->ask, userR), counterL->Self));
    EXPECT_TRUE(IsPIdEqual(FindExporter(&remote->reset, userL), counterL->Self));
    EXPECT_TRUE(IsPIdEqual(FindExporter(&remote->reset, userR), counterR->Self));

    // The exporter in the other block instance does not stand in for a stopped one.
    StopProcessInstance(counterR);
    // With counterR stopped, reset from userR finds nothing, and counterL is not used in its
    // place.
    EXPECT_TRUE(IsNullPId(FindExporter(&remote->reset, userR)));
    EXPECT_EQ(Console(), "");
}

// One way a remote read fails; arrange makes the instances and answers the PId the read names.
struct FailureCase {
    // Printed nowhere in the report; it names the case and, with its letters and digits, the test.
    const char* title;
    // Passed unchanged to both reads.
    int explicitPId;
    xPId (*arrange)(SignalSystem& sys, RemoteSystem& remote);
    // The text that follows "Error in SDL Import: "; viewMessage is the one that follows "Error in
    // SDL View: ".
    const char* importMessage;
    const char* viewMessage;
    // Whether each report carries an "Importing from process: " or "Viewing from process: " line.
    bool namesPId;
};

const FailureCase kFailures[] = {
    {"named NULL", 1,
     [](SignalSystem&, RemoteSystem& r) {
         r.counterL.NewInstance();
         return xNullPId;
     },
     "Attempt to import from NULL", "Attempt to view from NULL", false},
    {"named PId of another program", 1,
     [](SignalSystem&, RemoteSystem& r) {
         // A PId with a node number one past this program's own, but a local part of a real
         // instance, is reported as an attempt to read from the environment.
         return xPId{GetGlobalNodeNumber() + 1, r.counterL.NewInstance()->Self.local};
     },
     "Attempt to import from the environment", "Attempt to view from the environment", true},
    {"named stopped instance", 1,
     [](SignalSystem&, RemoteSystem& r) {
         xProcessInstance* counter = r.counterL.NewInstance();
         const xPId old = counter->Self;
         StopProcessInstance(counter);
         // The old PId now leads to a record that is live again, so the stopped instance has to be
         // told apart from it by its identity.
         r.counterL.NewInstance();  // reuses the record under a new identity
         return old;
     },
     "Attempt to import from stopped process instance", "Attempt to view from stopped process instance", true},
    {"named instance that does not export", 1,
     [](SignalSystem&, RemoteSystem& r) {
         r.counterL.NewInstance();
         // A counter lives as well, so the failure is about the named user not exporting, not
         // about no exporter being found.
         return r.userL.NewInstance()->Self;
     },
     "The specified process does not export this variable", "The specified process does not reveal this variable",
     true},
    {"no exporter lives", 0, [](SignalSystem&, RemoteSystem&) { return xNullPId; }, "No process exports this variable",
     "No process reveals this variable", false},
    {"exporting service stopped", 0,
     [](SignalSystem& s, RemoteSystem&) {
         // The stopped Reader service was the one that exports "shared".
         SvcWithoutReader(s);
         return xNullPId;
     },
     "Attempt to import from stopped service", "Attempt to view from stopped service", false},
    {"named instance whose exporting service stopped", 1,
     [](SignalSystem& s, RemoteSystem&) { return SvcWithoutReader(s)->Self; }, "Attempt to import from stopped service",
     "Attempt to view from stopped service", true},
};

class RemoteFailureTest : public RemoteVariablesTest, public ::testing::WithParamInterface<FailureCase> {};

// Every failure is reported with its message and answered with zeros of the variable's size.
TEST_P(RemoteFailureTest, IsReportedAndAnsweredWithZeros)
{
    const FailureCase& c = GetParam();
    xProcessInstance* reader = remote->userL.NewInstance();
    const xPId pid = c.arrange(*sys, *remote);
    // Its text is thrown away, so the later call returns only what the two reads print.
    NewConsoleText();

    const struct {
        void* answer;
        std::string heading;
        const char* pidLabel;
    } reads[] = {
        {ImportRemoteVariable(&remote->shared, pid, c.explicitPId, reader),
         std::string("\nError in SDL Import: ") + c.importMessage + "\nRemote variable: shared\n",
         "Importing from process: "},
        {ViewRevealedVariable(remote->sharedRevealers, pid, c.explicitPId, reader, "shared", 8),
         std::string("\nError in SDL View: ") + c.viewMessage + "\nViewed variable: shared\n",
         "Viewing from process: "},
    };
    const std::string printed = NewConsoleText();
    std::size_t at = 0;
    for (const auto& read : reads) {
        // Both answers must be the small zero area, zeroed over the variable's 8 bytes.
        EXPECT_EQ(read.answer, static_cast<void*>(ZeroAreas.small));
        EXPECT_TRUE(IsZeroFilled(read.answer, 8));
        // The report is matched in order from offset at. First comes the banner and heading, then
        // the optional PId line, then the TRANSITION block, found by a forward search. The second
        // read's report must therefore follow the first.
        const std::string expected = std::string(xErrorBanner) + read.heading;
        ASSERT_EQ(printed.compare(at, expected.size(), expected), 0) << printed;
        at += expected.size();
        // Compare returns 0 only when the label begins exactly at offset at.
        const bool pidLine = printed.compare(at, std::strlen(read.pidLabel), read.pidLabel) == 0;
        EXPECT_EQ(pidLine, c.namesPId) << printed;
        // Read outside any transition: the block names no instance and has no TRACE BACK.
        const std::string block = "TRANSITION\n  Process        : null\n";
        at = printed.find(block, at);
        ASSERT_NE(at, std::string::npos) << printed;
        at += block.size();
    }
    // Reaching the end of the text shows that the two reads printed nothing beyond their reports.
    EXPECT_EQ(at, printed.size());
    EXPECT_EQ(xKernel.xErrorFlag, 1);
}

INSTANTIATE_TEST_SUITE_P(RemoteReads, RemoteFailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             // Only letters and digits of the title are kept, so "named NULL"
                             // becomes "namedNULL", a name gtest accepts.
                             std::string name;
                             for (const char* p = info.param.title; *p != '\0'; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

TEST_F(RemoteVariablesTest, TheReportNamesTheStoppedInstance)
{
    xProcessInstance* counter = remote->counterL.NewInstance();
    const xPId old = counter->Self;
    StopProcessInstance(counter);
    NewConsoleText();

    // No reader instance is given. The report must still name the stopped instance by its process
    // name and instance number.
    ImportRemoteVariable(&remote->shared, old, 1, nullptr);
    const std::string expected = std::string(xErrorBanner) +
                                 "\nError in SDL Import: Attempt to import from stopped process instance\n"
                                 "Remote variable: shared\n"
                                 "Importing from process: CounterL:1+\n"
                                 "TRANSITION\n";
    EXPECT_EQ(NewConsoleText().substr(0, expected.size()), expected);
}

// A failure while the error flag is already set is still reported; small answers share one area, zeroed
// again for every caller.
TEST_F(RemoteVariablesTest, EveryFailureIsReportedAndSmallAnswersShareOneArea)
{
    xProcessInstance* user = remote->userL.NewInstance();
    // The first read fails on an explicit NULL and sets the error flag. Its area is then filled
    // with 0xA5, so the later failures must zero it again.
    auto* first = static_cast<unsigned char*>(ImportRemoteVariable(&remote->shared, xNullPId, 1, user));
    std::memset(first, 0xA5, 8);
    void* second = ImportRemoteVariable(&remote->shared, xNullPId, 0, user);
    void* viewed = ViewRevealedVariable(nullptr, xNullPId, 0, user, "tiny", 1);

    // Both the second failed import and the 1-byte view of "tiny" answer the same area, and all
    // three reports are printed, although the flag was already set.
    EXPECT_EQ(second, first);
    EXPECT_EQ(viewed, first);
    EXPECT_TRUE(IsZeroFilled(first, 8));
    const std::string printed = Console();
    EXPECT_NE(printed.find("Error in SDL Import: Attempt to import from NULL\n"), std::string::npos);
    EXPECT_NE(printed.find("Error in SDL Import: No process exports this variable\n"), std::string::npos);
    EXPECT_NE(printed.find("Error in SDL View: No process reveals this variable\nViewed variable: tiny\n"),
              std::string::npos);
}

// Wide answers are zero-filled over their whole size; an answer already handed out stays readable when a wider
// one is needed.
TEST_F(RemoteVariablesTest, WideAnswersAreZeroFilledAndStayValid)
{
    // The 32-byte variable "wide" has no exporter, so the read answers a zero area covering all 32
    // bytes.
    auto* first = static_cast<unsigned char*>(ImportRemoteVariable(&remote->wide, xNullPId, 0, nullptr));
    ASSERT_TRUE(IsZeroFilled(first, 32));
    std::memset(first, 0x5A, 32);

    auto* again = static_cast<unsigned char*>(ImportRemoteVariable(&remote->wide, xNullPId, 0, nullptr));
    EXPECT_EQ(again, first);
    EXPECT_TRUE(IsZeroFilled(again, 32));

    first[31] = 1;
    // A 100-byte answer needs a larger area. A new one is handed out, and the byte written into
    // the old area survives.
    auto* wider = static_cast<unsigned char*>(ViewRevealedVariable(nullptr, xNullPId, 0, nullptr, "big", 100));
    EXPECT_NE(wider, first);
    EXPECT_TRUE(IsZeroFilled(wider, 100));
    EXPECT_EQ(first[31], 1);
    // From then on, the 32-byte import also answers the wider area.
    EXPECT_EQ(ImportRemoteVariable(&remote->wide, xNullPId, 0, nullptr), static_cast<void*>(wider));
}

// A long variable name is cut so that its line keeps 255 characters with its line end.
TEST_F(RemoteVariablesTest, ALongNameIsCutWithinItsLine)
{
    const std::string name(400, 'v');
    ViewRevealedVariable(nullptr, xNullPId, 0, nullptr, name.c_str(), 4);
    const std::string printed = Console();
    const std::size_t start = printed.find("Viewed variable: ");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = printed.find('\n', start);
    // The line from "Viewed variable: " through its newline counts 255 characters, although the
    // name alone is 400, and the TRANSITION block follows at once.
    EXPECT_EQ(end - start + 1, 255u);
    EXPECT_EQ(printed.compare(end + 1, 11, "TRANSITION\n"), 0);
}

TEST_F(RemoteVariablesTest, SameTypeInstanceFollowsTheTypeScope)
{
    xProcessNode* counterL = &remote->counterL.node;
    xProcessNode* counterR = &remote->counterR.node;
    xProcessNode* userL = &remote->userL.node;
    xProcessNode* deep = &remote->deep.node;
    xProcessNode* farP = &remote->farP.node;
    const struct {
        const char* what;
        xSymbolNode* scope;
        xProcessNode* a;
        xProcessNode* b;
        // The value IsSameTypeInstance must answer: 1 or 0.
        int same;
    } cases[] = {
        {"process type: one node", &remote->processType.node.head, counterL, counterL, 1},
        {"process type: two nodes", &remote->processType.node.head, counterL, counterR, 0},
        {"block type: one block", &remote->pair.head, counterL, userL, 1},
        {"block type: two blocks", &remote->pair.head, counterL, counterR, 0},
        {"block type: through a substructure", &remote->pair.head, deep, userL, 1},
        {"block type: inherited by the block's type", &remote->pair.head, farP, farP, 1},
        {"block type: inherited and none", &remote->pair.head, farP, &sys->ping, 0},
        {"block type: both in none", &remote->pair.head, &sys->ping, &sys->pong, 1},
        {"block type: neither block of the type", &remote->triple.head, counterL, counterR, 1},
        {"system: no restriction", &SymbolTableRoot.head, counterL, counterR, 1},
    };
    // Under a process type, only one node matches itself. Under a block type, the two nodes must
    // be in the same block, also through a substructure, or both be in none. A scope type that
    // neither block is of, and the system root, set no restriction.
    for (const auto& c : cases)
        EXPECT_EQ(IsSameTypeInstance(c.scope, c.a, c.b), c.same) << c.what;
}

TEST_F(RemoteVariablesTest, NamedValuesComeFromTheEnclosingBlock)
{
    xProcessInstance* counterL = remote->counterL.NewInstance();
    const struct {
        xProcessInstance* instance;
        const char* name;
        std::int32_t value;
    } cases[] = {
        {counterL, "size", 7},
        {counterL, "limit", 3},
        {counterL, "missing", 0},
        {counterL, "Size", 0},
        {counterL, nullptr, 0},
        {remote->deep.NewInstance(), "size", 7},
        {remote->counterR.NewInstance(), "size", 0},
        // A process directly in the system has no block, so no named values.
        {SignalSystem::InState(&sys->ping, 1), "size", 0},
        {nullptr, "size", 0},
    };
    // Size is 7 and limit is 3 in counterL's block, and deep reaches them through its
    // substructure. A name that differs only in case, an unknown or null name, a block without the
    // value, and a null instance all answer 0.
    for (const auto& c : cases)
        EXPECT_EQ(LookupNamedValue(c.instance, c.name), c.value)
            << (c.instance != nullptr ? c.instance->processNode->head.name : "no instance") << " "
            << (c.name != nullptr ? c.name : "no name");
}

}  // namespace
}  // namespace kernel_test

// Tests of the value reader for Ref, Own and Oref values, and of REF address texts over live instance records.
#include "reader_fixture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/host/host.h"
#include "runtime/host/pointer_text.h"
#include "runtime/notation/ref_address.h"
#include "runtime/values/own_data.h"
#include "runtime/values/value_ops.h"

namespace {

using namespace fixture;

// Two Ref Integer components, so that "old 1" can name the data of the first.
struct RefPair {
    // Filled by "new ( 5 )", so it gets block number 1.
    xRefValue first;
    // Filled by "old 1", so it must end up holding the same pointer as first.
    xRefValue second;
};
// The offsets tell the reader where in a RefPair each component's value is stored.
const xStructComponent pairComponents[] = {
    {&fxRefIntegerSort.head, "first", offsetof(RefPair, first), nullptr},
    {&fxRefIntegerSort.head, "second", offsetof(RefPair, second), nullptr},
};
// No sort flags are set, and the count 2 must match the two entries of pairComponents.
const xStructDescriptor refPairSort = {{xStruct, 0, sizeof(RefPair), nullptr, "Pair", nullptr, nullptr},
                                       pairComponents,
                                       2};

// Precondition: ref is non-null and points at a 32-bit Integer, as a block made for
// fxRefIntegerSort does.
std::int32_t IntegerAt(xRefValue ref) { return *static_cast<std::int32_t*>(ref); }

// Adds a helper that frees Ref blocks, which nothing else releases.
class RefReaderTest : public ReaderTest {
protected:
    // Ref data has no owner that frees it: the test frees the blocks it read.
    void FreeRef(xRefValue* ref) { FreeAndClear(*ref); }
};

// Each spelling reads the Integer 5 into a freshly made block and uses up the whole text. The
// keyword is accepted in any case, with or without parentheses around the value.
TEST_F(RefReaderTest, NewDataIsReadInPlace)
{
    // Lower case with spaces, mixed case without spaces, and upper case without parentheses.
    for (const char* text : {"new ( 5 )", "New(5)", "NEW 5"}) {
        xRefValue ref = nullptr;
        ASSERT_EQ(Read(text, &ref, &fxRefIntegerSort.head), 1) << text;
        EXPECT_EQ(IntegerAt(ref), 5);
        EXPECT_EQ(rest_, "");
        FreeRef(&ref);
    }
    // Reading "new" numbers its block in ValueReader.ReadRefs, and that list is empty again once
    // the outermost Read returns.
    EXPECT_TRUE(IsPointerListEmpty(&ValueReader.ReadRefs));  // the numbering ends with the outermost value
}

TEST_F(RefReaderTest, OldNamesTheDataOfAnEarlierNew)
{
    RefPair pair{};
    // "old 1" names the first block made within this value, so both components hold one pointer.
    ASSERT_EQ(Read("(. new ( 5 ), old 1 .)", &pair, &refPairSort.head), 1) << messages_;
    EXPECT_EQ(pair.first, pair.second);
    FreeRef(&pair.first);
    // Clears both pointers so the next read starts from null components.
    pair = {};
    // Only one "new" precedes "old 2", so number 2 names nothing and the whole value fails.
    EXPECT_EQ(Read("(. new ( 5 ), old 2 .)", &pair, &refPairSort.head), 0);
    EXPECT_EQ(messages_, "Illegal value\n");
    // The failed read may leave the block made for first in place, so it is released here.
    FreeRef(&pair.first);
    EXPECT_EQ(Read("old 1", &pair.first, &fxRefIntegerSort.head), 0);  // a new value starts a new numbering
}

TEST_F(RefReaderTest, NullAndTheDerefNotation)
{
    // Starts non-null so that reading Null visibly clears it.
    xRefValue ref = &ref;
    ASSERT_EQ(Read("Null", &ref, &fxRefIntegerSort.head), 1);
    EXPECT_EQ(ref, nullptr);
    // With refWithoutNew set, a plain value, bare or in parentheses, is taken as data for a new
    // block.
    Notation().refWithoutNew = 1;
    for (const char* text : {"5", "(5)"}) {
        ASSERT_EQ(Read(text, &ref, &fxRefIntegerSort.head), 1) << text;
        EXPECT_EQ(IntegerAt(ref), 5);
        EXPECT_EQ(rest_, "");
        FreeRef(&ref);
    }
}

// Data read for an Own sort is entered in the own-data registry, and FreeValue removes that entry
// again.
TEST_F(RefReaderTest, OwnDataIsRegistered)
{
    xRefValue own = nullptr;
    ASSERT_EQ(Read("new ( 'abc' )", &own, &fxOwnTextSort.head), 1);
    EXPECT_TRUE(IsOwnData(own));
    EXPECT_EQ(TextOf(*static_cast<xCharstringValue*>(own)), "abc");
    FreeValue(&own, &fxOwnTextSort.head);
    EXPECT_FALSE(IsOwnData(own));
}

// Formats an address as the pointer notation writes it, then copies the text out before freeing
// the buffer.
std::string AddressText(const void* address)
{
    xTextBuffer text = NewTextBuffer(32);
    AppendPointerText(text, address);
    TerminateTextBuffer(text);
    std::string result = TextBufferText(text);
    FreeTextBuffer(&text);
    return result;
}

// An address is followed later by the writer and the dereference: only data the simulation holds is taken.
// An Own value takes no address but null: its data has a single owner.
TEST_F(RefReaderTest, TypedAddressesMustLeadToHeldData)
{
    // Makes registered Own data whose address the later reads try to reuse.
    xRefValue own = nullptr;
    ASSERT_EQ(Read("new ( 'abc' )", &own, &fxOwnTextSort.head), 1);
    const std::string address = AddressText(own);
    xRefValue copy = nullptr;
    // An Own target refuses any address, even one of held data, and leaves the target null.
    EXPECT_EQ(Read(address, &copy, &fxOwnTextSort.head), 0);
    EXPECT_EQ(messages_, "Own value must be new data or Null\n");
    EXPECT_EQ(copy, nullptr);
    xRefValue ref = nullptr;
    // The same address is accepted for a Ref and yields the very same pointer.
    ASSERT_EQ(Read(address, &ref, &fxRefIntegerSort.head), 1) << "a Ref may refer to Own data: " << messages_;
    EXPECT_EQ(ref, own);
    // Parses as an address but points at nothing the simulation holds.
    EXPECT_EQ(Read("0x1234", &ref, &fxRefIntegerSort.head), 0);
    EXPECT_EQ(messages_, "Address does not refer to data of the simulation\n");
    // Not an address at all; the read fails without printing a message.
    EXPECT_EQ(Read("zz", &ref, &fxRefIntegerSort.head), 0);
    EXPECT_EQ(messages_, "");
    // Two bytes are too few to make an address.
    EXPECT_EQ(Read("HEX(0102)", &ref, &fxRefIntegerSort.head), 0);
    EXPECT_EQ(messages_, "HEX string too short\n");
    // Eight bytes make a full address, but it is not held data, so it fails like "0x1234".
    EXPECT_EQ(Read("HEX(0102030405060708)", &ref, &fxRefIntegerSort.head), 0);
    EXPECT_EQ(messages_, "Address does not refer to data of the simulation\n");
    // Set non-null so the accepted null address is seen to clear it.
    copy = &copy;
    ASSERT_EQ(Read(AddressText(nullptr), &copy, &fxOwnTextSort.head), 1);
    EXPECT_EQ(copy, nullptr);
    FreeValue(&own, &fxOwnTextSort.head);
}

// Data made by "new" for a Ref is held for the rest of the run: its address, as the address notation
// writes it, reads back in a later value.
TEST_F(RefReaderTest, RefDataMadeInAnEarlierReadIsHeld)
{
    xRefValue made = nullptr;
    ASSERT_EQ(Read("new ( 5 )", &made, &fxRefIntegerSort.head), 1);
    // Writing a Ref gives the same text as the plain pointer notation for its address.
    const std::string address = Text(&made, &fxRefIntegerSort.head);
    EXPECT_EQ(address, AddressText(made));
    xRefValue again = nullptr;
    // A later, separate Read still resolves that address to the same block, so the data stays held
    // after its own read.
    ASSERT_EQ(Read(address, &again, &fxRefIntegerSort.head), 1) << messages_;
    EXPECT_EQ(again, made);
    FreeRef(&made);
}

// Two Own values that share a block, or an Own block that refers to itself, could be freed twice or
// compared for ever: the reader refuses them, and what it made for the failed value is freed with it.
TEST_F(RefReaderTest, OwnDataIsNeverShared)
{
    struct OwnPair {
        xRefValue first;
        xRefValue second;
    };
    const xStructComponent components[] = {
        {&fxOwnTextSort.head, "first", offsetof(OwnPair, first), nullptr},
        {&fxOwnTextSort.head, "second", offsetof(OwnPair, second), nullptr},
    };
    // Marks the pair as having dynamic parts, with deep equality and deep assignment, like a sort
    // holding Own components.
    const xStructDescriptor pairSort = {{xStruct, xSortHasDynamicParts | xSortDeepEqual | xSortDeepAssign,
                                         sizeof(OwnPair), nullptr, "Own_pair", nullptr, nullptr},
                                        components,
                                        2};
    OwnPair pair{};
    // "old 1" would make second share first's block, so it is refused and second stays null.
    EXPECT_EQ(Read("(. new ( 'a' ), old 1 .)", &pair, &pairSort.head), 0);
    EXPECT_EQ(messages_, "Own value must be new data or Null\n");
    EXPECT_EQ(pair.second, nullptr);
    // Frees the block that first received, which leaves the registry empty.
    FreeValue(&pair, &pairSort.head);
    EXPECT_EQ(xOwnData.list, nullptr);

    xRefValue link = nullptr;
    // Each link's first component is Own, so "old 1" inside the block would point the block at
    // itself. The inner refusal and the summary message are both printed.
    EXPECT_EQ(Read("new ( (. old 1, 1, 'x' .) )", &link, &fxOwnLinkSort.head), 0);
    EXPECT_EQ(messages_, "Own value must be new data or Null\nIllegal value\n");
    EXPECT_EQ(link, nullptr);
    // The partly read block is unregistered and freed, and the target stays null.
    EXPECT_EQ(xOwnData.list, nullptr) << "the block of the failed value is freed";

    // The target keeps its value.
    xRefValue kept = nullptr;
    ASSERT_EQ(Read("new ( 'k' )", &kept, &fxOwnTextSort.head), 1);
    void* data = kept;
    // A failed read leaves the previous pointer in the target untouched.
    EXPECT_EQ(Read("old 1", &kept, &fxOwnTextSort.head), 0);
    EXPECT_EQ(kept, data);
    FreeValue(&kept, &fxOwnTextSort.head);
    EXPECT_EQ(xOwnData.list, nullptr);
}

// A Ref's data written before an Own that refers to it (as a state file writes the variables in order) is
// taken by the Own value: only a block that has an owner already is refused.
TEST_F(RefReaderTest, AnOwnValueTakesTheDataOfAnEarlierRef)
{
    struct RefThenOwn {
        xRefValue ref;
        xRefValue own;
    };
    // Own Integer sort, used so that a Ref and an Own can share a block within one value.
    const xRefSortDescriptor ownIntegerSort = {{xOwn, xSortHasDynamicParts | xSortDeepEqual | xSortDeepAssign,
                                                sizeof(xRefValue), nullptr, "Own_integer", nullptr, nullptr},
                                               &xIntegerDescriptor};
    const xStructComponent components[] = {
        {&fxRefIntegerSort.head, "ref", offsetof(RefThenOwn, ref), nullptr},
        {&ownIntegerSort.head, "own", offsetof(RefThenOwn, own), nullptr},
    };
    const xStructDescriptor sort = {{xStruct, xSortHasDynamicParts | xSortDeepEqual | xSortDeepAssign,
                                     sizeof(RefThenOwn), nullptr, "Ref_then_own", nullptr, nullptr},
                                    components,
                                    2};
    RefThenOwn value{};
    // The Ref takes block 1 and the Own takes the same block through "old 1".
    ASSERT_EQ(Read("(. new ( 5 ), old 1 .)", &value, &sort.head), 1) << messages_;
    EXPECT_EQ(value.ref, value.own);
    EXPECT_TRUE(IsOwnData(value.own));
    EXPECT_EQ(IntegerAt(value.own), 5);
    // Ownership moves the block off RefBlocks, so only the Own value frees it.
    EXPECT_EQ(FindPointer(&ValueReader.RefBlocks, value.own), -1) << "the block is freed with its owner";
    FreeValue(&value.own, &ownIntegerSort.head);
    EXPECT_EQ(xOwnData.list, nullptr);

    // Two variables of a state file: the numbering spans the file.
    MonitorSettings.stateRestoreActive = 1;
    value = {};
    ASSERT_EQ(Read("new ( 6 )", &value.ref, &fxRefIntegerSort.head), 1) << messages_;
    // A separate Read still finds block 1 from the previous call.
    ASSERT_EQ(Read("old 1", &value.own, &ownIntegerSort.head), 1) << messages_;
    // Once an Own holds the block, a second Own claim is refused, and value.ref keeps its pointer.
    EXPECT_EQ(Read("old 1", &value.ref, &ownIntegerSort.head), 0) << "the data has its owner now";
    MonitorSettings.stateRestoreActive = 0;
    // Ends the numbering by hand, since no outermost Read closes it during a restore.
    FreeReadRefs();
    EXPECT_EQ(value.own, value.ref);
    FreeValue(&value.own, &ownIntegerSort.head);
    EXPECT_EQ(xOwnData.list, nullptr);
}

// What was read into the data of a "new" before it failed is freed with its block.
TEST_F(RefReaderTest, FailedNewDataIsFreedWithWhatWasRead)
{
    struct Counted {
        std::int32_t first;
        std::int32_t second;
    };
    // fxCountedFreeSort counts each free in fxCountedFrees, which shows how many components were
    // released.
    const xStructComponent components[] = {
        {&fxCountedFreeSort, "first", offsetof(Counted, first), nullptr},
        {&fxCountedFreeSort, "second", offsetof(Counted, second), nullptr},
    };
    const xStructDescriptor countedSort = {{xStruct, xSortHasDynamicParts | xSortDeepEqual | xSortDeepAssign,
                                            sizeof(Counted), nullptr, "Counted_pair", nullptr, nullptr},
                                           components,
                                           2};
    const xRefSortDescriptor refSort = {{xRef, 0, sizeof(xRefValue), nullptr, "Ref_counted", nullptr, nullptr},
                                        &countedSort.head};
    xRefValue ref = nullptr;
    // The first component reads, and the second fails on "( .)". The block and what was read into
    // it are freed, so the target stays null.
    EXPECT_EQ(Read("new ( (. HEX(01000000), ( .) )", &ref, &refSort.head), 0);
    EXPECT_EQ(ref, nullptr);
    // Two frees show that the component read before the failure, and the one after it, were
    // released with the block.
    EXPECT_EQ(fxCountedFrees, 2) << "both components of the block were freed";
}

// During a state restore the numbering runs over the whole file; a block whose data failed keeps its number.
// (The output sink is silent while a state file is replayed, so the messages are not seen here.)
TEST_F(RefReaderTest, FailedNewKeepsTheNumbersOfLaterBlocks)
{
    MonitorSettings.stateRestoreActive = 1;
    xRefValue failed = nullptr;
    // "x" is no Integer, so the block fails and is freed, yet it still uses number 1.
    EXPECT_EQ(Read("new ( x )", &failed, &fxRefIntegerSort.head), 0);
    EXPECT_EQ(failed, nullptr);
    xRefValue second = nullptr;
    ASSERT_EQ(Read("new ( 6 )", &second, &fxRefIntegerSort.head), 1);
    xRefValue again = nullptr;
    // The next block is therefore number 2, not 1.
    ASSERT_EQ(Read("old 2", &again, &fxRefIntegerSort.head), 1);
    EXPECT_EQ(again, second);
    // Number 1 belongs to the freed block and resolves to nothing.
    EXPECT_EQ(Read("old 1", &again, &fxRefIntegerSort.head), 0);
    // After the numbering is cleared, even number 2 no longer resolves.
    FreeReadRefs();
    EXPECT_EQ(Read("old 2", &again, &fxRefIntegerSort.head), 0);
    FreeRef(&second);
}

// Builds a chain of Own links, each a struct of (next, number, 'x'). Example: links=2 gives "new (
// (. new ( (. Null, 0, 'x' .) ), 1, 'x' .) )", with the innermost link numbered 0.
std::string OwnChainText(int links)
{
    std::string text;
    for (int i = 0; i < links; ++i)
        text += "new ( (. ";
    text += "Null";
    for (int i = 0; i < links; ++i)
        text += ", " + std::to_string(i) + ", 'x' .) )";
    return text;
}

TEST_F(RefReaderTest, AnOwnChainReadsBackAsWritten)
{
    // Sets the notation in which the writer prints Ref and Own data, which the test reads back.
    Notation().refValueNotation = 1;
    xRefValue chain = nullptr;
    // 900 links stay under the nesting limit that the 5000-link case exceeds.
    ASSERT_EQ(Read(OwnChainText(900), &chain, &fxOwnLinkSort.head), 1) << messages_;
    const std::string written = Text(&chain, &fxOwnLinkSort.head);
    xRefValue copy = nullptr;
    ASSERT_EQ(Read(written, &copy, &fxOwnLinkSort.head), 1) << messages_;
    // Texts are compared rather than pointers, because the copy has blocks of its own.
    EXPECT_EQ(Text(&copy, &fxOwnLinkSort.head), written);
    FreeValue(&chain, &fxOwnLinkSort.head);
    FreeValue(&copy, &fxOwnLinkSort.head);
}

// A bad value deep inside nested data is reported where it fails and summed up once.
TEST_F(RefReaderTest, ABadValueDeepInsideIsReportedOnce)
{
    // 600 levels that are never closed, ending in "x" where an Integer is expected.
    std::string text;
    for (int i = 0; i < 600; ++i)
        text += "new ( (. ";
    text += "Null, x";
    xRefValue chain = nullptr;
    EXPECT_EQ(Read(text, &chain, &fxOwnLinkSort.head), 0);
    // Only the innermost failure and a single summary are printed, not one message per level.
    EXPECT_EQ(messages_, "Illegal Integer value\nIllegal value\n");
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(xOwnData.list, nullptr);
}

// 5000 links exceed the nesting limit, and the reader must stop with a message rather than
// overrunning the stack.
TEST_F(RefReaderTest, DeepNestingIsRefusedNotOverflowed)
{
    xRefValue chain = nullptr;
    EXPECT_EQ(Read(OwnChainText(5000), &chain, &fxOwnLinkSort.head), 0);
    EXPECT_EQ(messages_, "Value nested too deeply\nIllegal value\n") << "one message, not one per level";
    EXPECT_EQ(chain, nullptr);
    // Both depth counters return to 0 after the refusal, so later reads start from the top.
    EXPECT_EQ(ValueReader.nesting, 0);
    EXPECT_EQ(ValueReader.readDepth, 0);
    // No own-data entries remain, so each block made before the refusal was freed.
    EXPECT_EQ(xOwnData.entryCount, 0u);
}

// ---- REF address texts ----

// A process instance record with its variables, as the kernel lays them out.
struct InstanceWithData {
    // Offsets in REF texts are counted from the start of the header, so the variables sit right
    // after it.
    xProcessInstance header;
    std::int32_t variables[4];
};
struct ServiceWithData {
    xServiceInstance header;
    std::int32_t data[2];
};
struct FrameWithData {
    xProcedureInstance header;
    std::int32_t locals[2];
};
struct ReplySignal {
    xSignalRecord header;
    std::int32_t result;
};

// Wires a process instance with a service, an active procedure frame and two reply signals. It
// installs hooks that resolve every name to these records.
class RefAddressTest : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        // The instance is linked to its node, its Self pid, reply signal, service and active
        // frame, so the address search can reach each record from it.
        instance_.header.processNode = &process_;
        instance_.header.Self = xPId{GetGlobalNodeNumber(), &local_};
        instance_.header.pREPLY_Signal = &processReply_.header;
        instance_.header.Services = &service_.header;
        instance_.header.activeProcedure = &frame_.header;
        service_.header.serviceNode = &serviceNode_;
        service_.header.pREPLY_Signal = &serviceReply_.header;
        frame_.header.procedureNode = &procedureNode_;
        processReply_.header.signalNode = &signal_;
        serviceReply_.header.signalNode = &signal_;
        active_ = &instance_.header;
        // Puts the test's process node first under the symbol-table root. TearDown restores the
        // saved first child.
        savedFirstChild_ = SymbolTableRoot.head.firstChild;
        process_.head.nextSibling = savedFirstChild_;
        SymbolTableRoot.head.firstChild = &process_.head;
        // The hooks are captureless lambdas that cannot capture this, so they reach the fixture
        // through the static current_.
        current_ = this;
        xHooks.StackedEntryName = [](xProcedureInstance*) { return "Proc:1"; };
        // Consumes the three tokens of a "P:2" style name, then answers with the fixture's own pid
        // whatever the name was.
        xHooks.ReadProcessInstance = [](const char*, xPId* pid) {
            char text[kTokenTextSize];
            for (int i = 0; i < 3; ++i)
                ReadToken(text);  // name, ":", number
            *pid = current_->instance_.header.Self;
            return 1;
        };
        xHooks.ScopeProcess = [] { return &current_->instance_.header; };
        xHooks.ScopeService = [] { return &current_->service_.header; };
        xHooks.ReadProcedureInstance = [] {
            char text[kTokenTextSize];
            for (int i = 0; i < 3; ++i)
                ReadToken(text);  // name, ":", number
            return &current_->frame_.header;
        };
        // "s" resolves to the signal both replies carry. Any other name, such as "t", resolves to
        // other_.
        xHooks.ReadRpcSignal = [](const char*) {
            char text[kTokenTextSize];
            ReadToken(text);
            return std::strcmp(text, "s") == 0 ? &current_->signal_ : &current_->other_;
        };
    }
    void TearDown() override
    {
        SymbolTableRoot.head.firstChild = savedFirstChild_;
        ReaderTest::TearDown();
    }

    // WriteRefAddress returns non-zero when the address lies in a known record; "none" marks the
    // case where nothing was found.
    std::string Written(void* address)
    {
        xTextBuffer text = NewTextBuffer(32);
        const int found = WriteRefAddress(text, address, &SymbolTableRoot.head);
        TerminateTextBuffer(text);
        std::string result = found != 0 ? TextBufferText(text) : "none";
        FreeTextBuffer(&text);
        return result;
    }
    // Lowercase hex without a prefix, the form the expected texts use for offsets.
    static std::string Hex(std::size_t offset)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%zx", offset);
        return text;
    }

    static inline RefAddressTest* current_ = nullptr;
    InstanceWithData instance_{};
    ServiceWithData service_{};
    FrameWithData frame_{};
    ReplySignal processReply_{}, serviceReply_{};
    xLocalPId local_{&instance_.header, 2, 0, 0};
    // The process node's activeInstances points here, making instance_ its one active instance.
    xProcessInstance* active_ = nullptr;
    // signal_ and other_ differ only in their names, "s" and "t".
    xSignalDefNode signal_{
        {xRPCSignalEC, nullptr, nullptr, nullptr, "s"}, sizeof(ReplySignal), nullptr, nullptr, nullptr, "", 0};
    xSignalDefNode other_{
        {xRPCSignalEC, nullptr, nullptr, nullptr, "t"}, sizeof(ReplySignal), nullptr, nullptr, nullptr, "", 0};
    xProcessNode process_{};
    xServiceNode serviceNode_{};
    xProcedureNode procedureNode_{};
    xSymbolNode* savedFirstChild_ = nullptr;

private:
    // nodes_ is declared last, so it runs after the other members' default initialisers and its
    // settings are not overwritten.
    struct NodeSetUp {
        explicit NodeSetUp(RefAddressTest* t)
        {
            t->process_.head = {xProcessEC, nullptr, nullptr, &SymbolTableRoot.head, "P"};
            t->process_.activeInstances = &t->active_;
            t->process_.instanceSize = sizeof(InstanceWithData);
            t->serviceNode_.instanceSize = sizeof(ServiceWithData);
            t->procedureNode_.instanceSize = sizeof(FrameWithData);
        }
    } nodes_{this};
};

TEST_F(RefAddressTest, EveryRecordKindIsNamed)
{
    // variables[1] lies 4 bytes past variables[0], so its offset is the offset of variables plus
    // 4.
    EXPECT_EQ(Written(&instance_.variables[1]), "Ref Process P:2 " + Hex(offsetof(InstanceWithData, variables) + 4));
    EXPECT_EQ(Written(&processReply_.result), "Ref Signal s " + Hex(offsetof(ReplySignal, result)));
    EXPECT_EQ(Written(&frame_.locals[0]), "Ref Procedure Proc:1 " + Hex(offsetof(FrameWithData, locals)));
    EXPECT_EQ(Written(&service_.data[1]), "Ref Service " + Hex(offsetof(ServiceWithData, data) + 4));
    EXPECT_EQ(Written(&serviceReply_.result), "Ref ServiceSignal s " + Hex(offsetof(ReplySignal, result)));
    std::int32_t elsewhere = 0;
    // A local variable lies in no instance record, so nothing is written.
    EXPECT_EQ(Written(&elsewhere), "none");
}

TEST_F(RefAddressTest, FramesAreSkippedWhenTheyCannotBeNamed)
{
    // With no name for the stacked entry, the frame cannot be written, and the address is reported
    // as not found.
    xHooks.StackedEntryName = [](xProcedureInstance*) -> const char* { return nullptr; };
    EXPECT_EQ(Written(&frame_.locals[0]), "none");
}

TEST_F(RefAddressTest, ServiceReplyIsFoundWithoutAProcessReply)
{
    instance_.header.pREPLY_Signal = nullptr;
    // The service's reply is still searched when the process itself has no reply signal.
    EXPECT_EQ(Written(&serviceReply_.result), "Ref ServiceSignal s " + Hex(offsetof(ReplySignal, result)));
}

TEST_F(RefAddressTest, WrittenTextsReadBackDuringARestore)
{
    // REF texts are read as addresses only during a restore.
    MonitorSettings.stateRestoreActive = 1;
    void* places[] = {&instance_.variables[2], &processReply_.result, &frame_.locals[1], &service_.data[0],
                      &serviceReply_.result};
    for (void* place : places) {
        const std::string text = Written(place);
        xRefValue ref = nullptr;
        ASSERT_EQ(Read(text, &ref, &fxRefIntegerSort.head), 1) << text;
        EXPECT_EQ(ref, place) << text;
    }
    // A frame's kept reply signal, typed as the writer would write it.
    frame_.header.pREPLY_Signal = &processReply_.header;
    xRefValue ref = nullptr;
    ASSERT_EQ(Read("Ref ProcedureSignal Proc:1 s " + Hex(offsetof(ReplySignal, result)), &ref, &fxRefIntegerSort.head),
              1);
    EXPECT_EQ(ref, &processReply_.result);
}

struct BadRefCase {
    const char* text;
    const char* messages;
};

// The entity and offset are read directly, so that the messages (silent in a restore) show.
TEST_F(RefAddressTest, TextsNamingNoPlaceGiveNull)
{
    // Each case pairs a text with the messages it must print. An empty string means it fails
    // silently.
    const BadRefCase cases[] = {
        {"block 4", ""},
        {"Signal t 4", "Wrong signal t\n"},
        {"Process P:2 zz", ""},
        {"Process P:2 1000", "Offset 1000 lies outside the record\n"},
    };
    for (const BadRefCase& c : cases) {
        // The text is kept in source_ because BeginTextInput reads from its buffer until
        // EndTextInput.
        source_ = c.text;
        // Only output printed by this case is compared.
        const std::size_t before = Printed().size();
        BeginTextInput(source_.c_str());
        EXPECT_EQ(ReadRefAddress(), nullptr) << c.text;
        EndTextInput();
        EXPECT_EQ(Printed().substr(before), c.messages) << c.text;
    }
    MonitorSettings.stateRestoreActive = 1;
    // With no process reply, "Signal s" names no record, so the read succeeds with Null.
    instance_.header.pREPLY_Signal = nullptr;
    xRefValue ref = &ref;
    ASSERT_EQ(Read("Ref Signal s 4", &ref, &fxRefIntegerSort.head), 1);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(rest_, "");  // the offset is not left for the next value
}

TEST_F(RefAddressTest, RefIsAnAddressOnlyDuringARestore)
{
    xRefValue ref = nullptr;
    // Outside a restore, "Ref" is not taken as an address, so the read fails.
    EXPECT_EQ(Read("Ref Process P:2 4", &ref, &fxRefIntegerSort.head), 0);
    EXPECT_TRUE(IsInInstanceRecords(&instance_.variables[0]));
    EXPECT_FALSE(IsInInstanceRecords(&ref));
}

TEST_F(RefAddressTest, AddressesInsideInstancesMayBeTyped)
{
    xTextBuffer text = NewTextBuffer(32);
    // A plain pointer text, not a REF text, into an instance variable.
    AppendPointerText(text, &instance_.variables[3]);
    TerminateTextBuffer(text);
    const std::string address = TextBufferText(text);
    FreeTextBuffer(&text);
    xRefValue ref = nullptr;
    // An address inside a live instance record counts as held data even though the reader never
    // made it.
    ASSERT_EQ(Read(address, &ref, &fxRefIntegerSort.head), 1) << messages_;
    EXPECT_EQ(ref, &instance_.variables[3]);
}

TEST(SkipSyntypeLayersTest, FollowsEveryLayer)
{
    // Outer is a syntype over fxSmallIntSort, and skipping must reach the Integer descriptor. A
    // record sort is no syntype and comes back unchanged.
    static const xSyntypeDescriptor outer = {{xSyntype, 0, 4, nullptr, "Outer", nullptr, nullptr},
                                             &fxSmallIntSort.head};
    EXPECT_EQ(SkipSyntypeLayers(&outer.head), &xIntegerDescriptor);
    EXPECT_EQ(SkipSyntypeLayers(&fxRecordSort.head), &fxRecordSort.head);
}

}  // namespace

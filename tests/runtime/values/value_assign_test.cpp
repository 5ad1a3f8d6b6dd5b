// Assignment under the assignment flags: copy or take over, free old, held marks, Own and general arrays.
#include <gtest/gtest.h>

#include "runtime/host/host.h"
#include "runtime/values/own_data.h"
#include "runtime/values/powerset_bag.h"
#include "runtime/values/value_ops.h"
#include "value_test_base.h"

using namespace fixture;

namespace {

// Every test here assigns with AssignValueWithFlags and then frees both sides itself, so each test
// cleans up what it builds.
class Assignment : public ValueTest {};

// One row of the flag table. The source starts as a temporary ('T') or as a held ('V') string.
// takesBlock says whether the destination should end up with the source's own block rather than a
// copy. destinationMarker is the marker byte expected afterwards.
struct FlagCase {
    xAssignFlags flags;
    char sourceMarker;
    bool takesBlock;
    char destinationMarker;
};

TEST_F(Assignment, CharstringFlagsDecideCopyAndMark)
{
    // Rows with flags 2 and 1 leave the old value alone, so the loop frees it by hand. Only a
    // temporary source under flags 26 or 2 is expected to be taken over.
    const FlagCase cases[] = {
        {26, 'T', true, 'V'},   // free old, copy if held, mark held: a temporary is taken over
        {25, 'T', false, 'V'},  // free old, copy, mark held: a fresh copy; the source stays
        {26, 'V', false, 'V'},  // a held source is copied
        {2, 'V', false, 'T'},   // a result built from a held value is a temporary copy
        {2, 'T', true, 'T'},   {1, 'T', false, 'T'},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.flags);
        xCharstringValue variable = HeldText("old");
        // The old block's address is kept so it can still be freed when the flags don't free it.
        xCharstringValue old = variable;
        xCharstringValue source = c.sourceMarker == 'T' ? TemporaryText("new") : HeldText("new");
        AssignValueWithFlags(&variable, &source, c.flags, &xCharstringDescriptor);
        // For example, under flags 2 the variable's old "old" block is untouched by the assignment
        // and would leak without this free.
        if ((c.flags & xAssignFreeOld) == 0) FreeAndClear(old);
        // Pointer equality tells a takeover, where the variable now holds the source's very block,
        // from a fresh copy.
        EXPECT_EQ(variable == source, c.takesBlock);
        EXPECT_EQ(TextOf(variable), "new");
        // The first byte of a charstring block is its marker, so it shows whether the result is
        // held or temporary.
        EXPECT_EQ(variable[0], c.destinationMarker);
        // After a takeover the source and variable share one block, so only the variable is freed.
        // A copy leaves a second block to release.
        if (!c.takesBlock) {
            EXPECT_EQ(source[0], c.sourceMarker) << "the source keeps its own mark";
            FreeAndClear(source);
        }
        FreeAndClear(variable);
    }
}

// The destination and source are the same variable. The block must stay where it is and only
// change its marker from temporary to held, so freeing the old value must not release the block
// being assigned.
TEST_F(Assignment, SameLocationWithFreeOldOnlyRemarks)
{
    xCharstringValue variable = TemporaryText("x");
    // The block's address is kept to show it was neither freed nor replaced.
    char* block = variable;
    AssignValueWithFlags(&variable, &variable, 26, &xCharstringDescriptor);
    EXPECT_EQ(variable, block);
    EXPECT_EQ(variable[0], xHeldMarker);
    FreeAndClear(variable);
}

TEST_F(Assignment, StructCopyDuplicatesItsStrings)
{
    FxRecord source{};
    source.name = HeldText("n");
    source.count = 3;
    source.countPresent = 1;
    FxRecord destination{};
    AssignValueWithFlags(&destination, &source, 26, &fxRecordSort.head);
    // Different pointers show the string component was duplicated rather than shared, so the two
    // FreeValue calls below release separate blocks.
    EXPECT_NE(destination.name, source.name);
    EXPECT_EQ(TextOf(destination.name), "n");
    EXPECT_EQ(destination.count, 3);
    EXPECT_EQ(destination.countPresent, 1);
    FreeValue(&source, &fxRecordSort.head);
    FreeValue(&destination, &fxRecordSort.head);
}

TEST_F(Assignment, BitStringCopiesBytesAndMarksHeld)
{
    // Byte 1 is set to 1 so the check on the copy looks at real content, not just zeroed memory.
    auto* bytes = static_cast<unsigned char*>(AllocZeroed(2));
    bytes[1] = 1;
    xBitStringValue source{2, 8, bytes};
    xBitStringValue destination{};
    // The test expects flags 10 to copy the bytes into a new buffer and give the destination the
    // held mark 8.
    AssignValueWithFlags(&destination, &source, 10, &xBitStringDescriptor);
    EXPECT_NE(destination.data, source.data);
    EXPECT_EQ(destination.length, 2);
    EXPECT_EQ(destination.data[1], 1);
    EXPECT_EQ(destination.isHeld, 8);
    FreeValue(&source, &xBitStringDescriptor);
    FreeValue(&destination, &xBitStringDescriptor);
}

TEST_F(Assignment, OwnWithoutCopyMovesThePointer)
{
    xCharstringValue text = HeldText("o");
    xRefValue source = AllocOwnValue(&fxOwnTextSort.head, &text);
    // The block's address is kept to check that the destination receives this same block.
    void* data = source;
    xRefValue destination = nullptr;
    // Under flags 10 the Own pointer is moved: the destination takes the block and the source is
    // left null, so only the destination is freed below.
    AssignValueWithFlags(&destination, &source, 10, &fxOwnTextSort.head);
    EXPECT_EQ(destination, data);
    EXPECT_EQ(source, nullptr);
    FreeValue(&destination, &fxOwnTextSort.head);
    FreeAndClear(text);
}

TEST_F(Assignment, OwnWithCopyMakesNewRegisteredData)
{
    xCharstringValue text = HeldText("o");
    xRefValue source = AllocOwnValue(&fxOwnTextSort.head, &text);
    xRefValue destination = nullptr;
    // Under flags 9 the test expects a new Own block, registered like any other; IsOwnData checks
    // the registration below.
    AssignValueWithFlags(&destination, &source, 9, &fxOwnTextSort.head);
    ASSERT_NE(destination, nullptr);
    EXPECT_NE(destination, source);
    EXPECT_TRUE(IsOwnData(destination));
    // The Own block of this sort begins with its charstring, so it is read through a cast.
    const xCharstringValue copied = *static_cast<xCharstringValue*>(destination);
    EXPECT_EQ(TextOf(copied), "o");
    EXPECT_EQ(copied[0], xHeldMarker);
    FreeValue(&source, &fxOwnTextSort.head);
    FreeValue(&destination, &fxOwnTextSort.head);
    // Both blocks were registered and both are released, so the Own data list ends empty.
    EXPECT_EQ(xOwnData.list, nullptr);
    FreeAndClear(text);
}

// The entry is zeroed, so its next link starts null. It keeps the given string, which is released
// when the array holding it is freed.
FxTextEntry* NewEntry(std::int32_t key, xCharstringValue value)
{
    auto* entry = static_cast<FxTextEntry*>(AllocZeroed(sizeof(FxTextEntry)));
    entry->key = key;
    entry->value = value;
    return entry;
}

struct GeneralArrayCase {
    const char* what;
    std::int32_t sourceHeld;
    xAssignFlags flags;
};

// An entry whose value equals the array's default is dropped by the assignment, whether the source
// is copied or taken over.
TEST_F(Assignment, GeneralArrayDropsEntriesEqualToTheDefault)
{
    const GeneralArrayCase cases[] = {
        {"held source copied", 8, 26},
        {"temporary source taken over", 0, 26},
    };
    for (const GeneralArrayCase& c : cases) {
        SCOPED_TRACE(c.what);
        FxGeneralArray source{};
        // isHeld 0 makes the source a temporary, whose contents the assignment takes over, so it
        // isn't freed again below.
        source.isHeld = c.sourceHeld;
        source.defaultValue = HeldText("d");
        // One entry, key 4 mapped to "d", which equals the default "d", so the destination must
        // end with no entries.
        source.first = source.last = reinterpret_cast<xGeneralArrayEntry*>(NewEntry(4, HeldText("d")));
        FxGeneralArray destination{};
        AssignValueWithFlags(&destination, &source, c.flags, &fxGeneralArraySort.head);
        EXPECT_EQ(destination.first, nullptr);
        EXPECT_EQ(destination.last, nullptr);
        EXPECT_EQ(TextOf(destination.defaultValue), "d");
        EXPECT_EQ(destination.isHeld, 8);
        // Only a held source still owns its contents after the assignment.
        if (c.sourceHeld) FreeValue(&source, &fxGeneralArraySort.head);
        FreeValue(&destination, &fxGeneralArraySort.head);
    }
}

TEST_F(Assignment, GeneralArrayKeepsEntriesThatDiffer)
{
    FxGeneralArray source{};
    source.isHeld = 8;
    source.defaultValue = HeldText("d");
    auto* same = NewEntry(1, HeldText("d"));
    auto* other = NewEntry(2, HeldText("e"));
    // Two entries: key 1 holds the default text "d" and key 2 holds "e".
    same->next = reinterpret_cast<xGeneralArrayEntry*>(other);
    source.first = reinterpret_cast<xGeneralArrayEntry*>(same);
    source.last = reinterpret_cast<xGeneralArrayEntry*>(other);
    FxGeneralArray destination{};
    AssignValueWithFlags(&destination, &source, 26, &fxGeneralArraySort.head);
    ASSERT_NE(destination.first, nullptr);
    // Only key 2 survives, so the list has a single entry that is both first and last.
    EXPECT_EQ(destination.first, destination.last);
    auto* kept = reinterpret_cast<FxTextEntry*>(destination.first);
    EXPECT_EQ(kept->key, 2);
    EXPECT_EQ(TextOf(kept->value), "e");
    FreeValue(&source, &fxGeneralArraySort.head);
    FreeValue(&destination, &fxGeneralArraySort.head);
}

TEST_F(Assignment, BagCopyKeepsCounts)
{
    xListValue source{};
    xCharstringValue x = HeldText("x");
    // Adding the same member twice gives one node with count 2 and a list length of 2. x stays the
    // test's to free.
    AddListSetMember(&x, &source, &fxTextBagSort.head);
    AddListSetMember(&x, &source, &fxTextBagSort.head);
    source.isHeld = 8;
    xListValue destination{};
    // Under flags 10 the nodes are copied, not shared, and the count of 2 is kept.
    AssignValueWithFlags(&destination, &source, 10, &fxTextBagSort.head);
    ASSERT_NE(destination.first, nullptr);
    EXPECT_NE(destination.first, source.first);
    EXPECT_EQ(destination.length, 2);
    EXPECT_EQ(reinterpret_cast<FxTextBagNode*>(destination.first)->count, 2);
    EXPECT_EQ(destination.isHeld, 8);
    FreeValue(&source, &fxTextBagSort.head);
    FreeValue(&destination, &fxTextBagSort.head);
    FreeAndClear(x);
}

TEST_F(Assignment, UnionCopiesTagAndAlternative)
{
    FxUnion source{};
    // Tag 1 selects the text alternative, so the assignment must duplicate the string rather than
    // copy its pointer.
    source.tag = 1;
    source.alternative.text = HeldText("u");
    FxUnion destination{};
    AssignValueWithFlags(&destination, &source, 10, &fxUnionSort.head);
    EXPECT_EQ(destination.tag, 1);
    EXPECT_NE(destination.alternative.text, source.alternative.text);
    EXPECT_EQ(TextOf(destination.alternative.text), "u");
    FreeValue(&source, &fxUnionSort.head);
    FreeValue(&destination, &fxUnionSort.head);
}

}  // namespace

// The value writer on references and nesting: Ref cycles and "old %d" numbering, the address form, the
// nested-write limit, the ValueToText pool and the depth guard on long chains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/host/pointer_text.h"
#include "runtime/values/predefined_sorts.h"
#include "sort_fixture.h"
#include "writer_fixture.h"

using namespace fixture;

namespace {

class RefTexts : public WriterTest {
protected:
    void SetUp() override
    {
        WriterTest::SetUp();
        Notation().refValueNotation = 1;
    }
    FxLink a{nullptr, 1, Chars("Va")};
    FxLink b{nullptr, 2, Chars("Vb")};
};

// With a pointing to itself, a gets number 1 when its writing starts, and meeting it again through
// next writes "old 1" instead of recursing. With a to b to a, b gets number 2 and its next closes
// on a, giving "old 1". With a to b to b, the loop closes on b, giving "old 2".
TEST_F(RefTexts, CyclesEndWithOldAndTheirPosition)
{
    a.next = &a;
    xRefValue toA = &a;
    EXPECT_EQ(Text(&toA, &fxOwnLinkSort.head), "new ( (. old 1, 1, 'a' .) )");
    a.next = &b;
    b.next = &a;
    EXPECT_EQ(Text(&toA, &fxOwnLinkSort.head), "new ( (. new ( (. old 1, 2, 'b' .) ), 1, 'a' .) )");
    b.next = &b;
    EXPECT_EQ(Text(&toA, &fxOwnLinkSort.head), "new ( (. new ( (. old 2, 2, 'b' .) ), 1, 'a' .) )");
}

// With refWithoutNew only the outer "new ( )" wrapper is dropped; the loop back to a is still
// numbered and written "old 1".
TEST_F(RefTexts, DerefNotationDropsNew)
{
    Notation().refWithoutNew = 1;
    a.next = &a;
    xRefValue toA = &a;
    EXPECT_EQ(Text(&toA, &fxOwnLinkSort.head), "(. old 1, 1, 'a' .)");
}

// In the address form the text is a pointer that ScanPointerText reads back to the target's
// address. A null Ref is "0x0" here but "Null" once the value notation is on again.
TEST_F(RefTexts, AddressNotationWritesTheTargetOnly)
{
    Notation().refValueNotation = 0;
    a.next = &a;
    xRefValue toA = &a;
    const std::string text = Text(&toA, &fxOwnLinkSort.head);
    void* back = nullptr;
    ASSERT_EQ(ScanPointerText(text.c_str(), &back), 1) << text;
    EXPECT_EQ(back, &a);
    xRefValue null = nullptr;
    EXPECT_EQ(Text(&null, &fxOwnLinkSort.head), "0x0");
    Notation().refValueNotation = 1;
    EXPECT_EQ(Text(&null, &fxOwnLinkSort.head), "Null");
}

// Each Text call starts its numbering afresh, so the same Ref writes "new ( 5 )" twice. While a
// state is saved, the written Refs outlast the call and the second write is "old 1" until
// FreeWrittenRefs empties them. The flag is cleared at the end so later writes are numbered per
// value again.
TEST_F(RefTexts, NumberingRestartsPerValueExceptWhileSavingState)
{
    std::int32_t target = 5;
    xRefValue ref = &target;
    EXPECT_EQ(Text(&ref, &fxRefIntegerSort.head), "new ( 5 )");
    EXPECT_EQ(Text(&ref, &fxRefIntegerSort.head), "new ( 5 )");
    MonitorSettings.stateSaveActive = 1;
    EXPECT_EQ(Text(&ref, &fxRefIntegerSort.head), "new ( 5 )");
    EXPECT_EQ(Text(&ref, &fxRefIntegerSort.head), "old 1");
    FreeWrittenRefs();
    EXPECT_EQ(Text(&ref, &fxRefIntegerSort.head), "new ( 5 )");
    MonitorSettings.stateSaveActive = 0;
}

// The WriteRefAddress hook is asked first: appending text and returning 1 replaces the Ref's usual
// writing, and returning 0 leaves it to the writer. The 19 is the literal's length. The second Ref
// is not an address the hook knows, so it is still written "new ( 4 )".
TEST_F(RefTexts, SavingStateNamesPlacesInsideInstanceData)
{
    static std::int32_t insideInstance = 3;
    xHooks.WriteRefAddress = [](xTextBuffer buffer, void* address) {
        if (address != &insideInstance) return 0;
        AppendText(buffer, "Ref Process Io:1 1c", 19);
        return 1;
    };
    MonitorSettings.stateSaveActive = 1;
    xRefValue inside = &insideInstance;
    EXPECT_EQ(Text(&inside, &fxRefIntegerSort.head), "Ref Process Io:1 1c");
    EXPECT_EQ(Text(&inside, &fxRefIntegerSort.head), "Ref Process Io:1 1c") << "such a place is not numbered";
    std::int32_t elsewhere = 4;
    xRefValue other = &elsewhere;
    EXPECT_EQ(Text(&other, &fxRefIntegerSort.head), "new ( 4 )");
    MonitorSettings.stateSaveActive = 0;
}

// AppendPointer returns the zero-based index the pointer takes. FindPointer returns that index, or
// -1 for a pointer never added; here the list's own address is used as that pointer. PointerAt
// past the last index gives nullptr. The lookups run from the last of 3000 entries back, and after
// FreePointerList the list is empty and finds nothing.
TEST(PointerList, ManyTargetsKeepTheirNumbers)
{
    constexpr int kCount = 3000;
    std::vector<std::int32_t> targets(kCount);
    xPointerList list{};
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(AppendPointer(&list, &targets[i]), i);
    for (int i = kCount - 1; i >= 0; --i)
        ASSERT_EQ(FindPointer(&list, &targets[i]), i);
    EXPECT_EQ(FindPointer(&list, &list), -1);
    EXPECT_EQ(PointerAt(&list, kCount - 1), &targets[kCount - 1]);
    EXPECT_EQ(PointerAt(&list, kCount), nullptr);
    FreePointerList(&list);
    EXPECT_TRUE(IsPointerListEmpty(&list));
    EXPECT_EQ(FindPointer(&list, &targets[0]), -1);
}

// A sort whose write operation writes the same value again through WriteValue, wrapped in <>.
const char* WriteNested(void* value);
// The fourth slot of the operations is the write operation, as in every other sort built in these
// tests.
const xSortOps nestedOps = {nullptr, nullptr, nullptr, WriteNested, nullptr};
const xSortDescriptor nestedSort = {xUserdef, 0, 4, &nestedOps, "Nested", nullptr, nullptr};
// The node wraps the same descriptor so that ValueToText, which takes a sort node, can write it.
xSortNode nestedNode = {{xSortEC, nullptr, nullptr, nullptr, "nested"}, nullptr, 4, 0, nullptr, nullptr, 0, 0,
                        const_cast<xSortDescriptor*>(&nestedSort)};
// Chooses whether WriteNested recurses through the ValueToText pool or through WriteValue into a
// buffer of its own.
bool nestThroughPool = false;

// Each call writes the same value again through the writer, so only the writer's nesting limit
// ends the recursion. Each level keeps its text in its own slot so the pointer an inner call
// returns stays valid while the outer call wraps it. The level is lowered before returning so that
// a later call at the same depth reuses the slot.
const char* WriteNested(void* value)
{
    static std::string texts[64];
    static int level = 0;
    std::string& text = texts[level++];
    if (nestThroughPool) {
        text = std::string("<") + ValueToText(value, &nestedNode) + ">";
    } else {
        xTextBuffer inner = NewTextBuffer(8);
        WriteValue(inner, value, &nestedSort);
        text = std::string("<") + TextBufferText(inner) + ">";
        FreeTextBuffer(&inner);
    }
    --level;
    return text.c_str();
}

class NestedWrites : public WriterTest {};

// Along both routes each level that runs the write operation adds one "<" and one ">", and the
// call past the limit is written "..." in its place. Afterwards writeDepth is back at 0 and no
// pool level is left taken, so the limit unwinds fully.
TEST_F(NestedWrites, TheTwentyFirstNestedCallShowsDots)
{
    std::int32_t v = 0;
    for (bool pool : {false, true}) {
        nestThroughPool = pool;
        const std::string text = pool ? std::string(ValueToText(&v, &nestedNode)) : Text(&v, &nestedSort);
        EXPECT_EQ(text, std::string(kMaxNestedWrites, '<') + "..." + std::string(kMaxNestedWrites, '>')) << pool;
        EXPECT_EQ(Notation().writeDepth, 0);
        EXPECT_LE(ValueWriter.valueTextLevel, 0) << "every pool level is given back";
    }
    nestThroughPool = false;
}

// ValueToText hands out text from a pool kept per nesting level. Two calls at the same level
// return the same buffer, so a caller must copy the first text before making the next call at that
// level.
TEST_F(NestedWrites, PoolTextsStayValidPerLevel)
{
    std::int32_t one = 1, two = 2;
    const char* first = ValueToText(&one, &xIntegerSortNode);
    EXPECT_STREQ(first, "1");
    const char* second = ValueToText(&two, &xIntegerSortNode);
    EXPECT_STREQ(second, "2");
    EXPECT_EQ(first, second) << "the same level reuses its buffer";
}

// A chain of 20000 own links, each pointing to the next, is cut off by the depth guard with "..."
// rather than followed to its end. Even when cut off, the writer leaves valueNesting at 0 and
// WrittenRefs empty.
TEST_F(NestedWrites, LongOwnChainsStopAtTheDepthGuard)
{
    Notation().refValueNotation = 1;
    constexpr int kLinks = 20000;
    std::vector<FxLink> chain(kLinks);
    for (int i = 0; i < kLinks; ++i)
        chain[i] = FxLink{i + 1 < kLinks ? &chain[i + 1] : nullptr, i, nullptr};
    xRefValue head = &chain[0];
    const std::string text = Text(&head, &fxOwnLinkSort.head);
    EXPECT_NE(text.find("..."), std::string::npos);
    EXPECT_EQ(text.rfind("new ( (. ", 0), 0u);
    EXPECT_EQ(ValueWriter.valueNesting, 0);
    EXPECT_TRUE(IsPointerListEmpty(&ValueWriter.WrittenRefs));
}

}  // namespace

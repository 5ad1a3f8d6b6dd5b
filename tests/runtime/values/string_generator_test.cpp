// Strings in list form: SubString checks, the index rule of Extract!/Modify!, concatenation that moves
// or copies nodes, First and Last.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "operator_test_base.h"
#include "runtime/host/host.h"
#include "runtime/values/string_generator.h"
#include "runtime/values/value_ops.h"

using namespace fixture;

namespace {

// Fixture for list-form strings of Integer and of Charstring components. Integers and Texts build
// a value and then set isHeld, which decides whether an operator consumes its operand.
class ListStrings : public OperatorTest {
protected:
    const xSortDescriptor* integers = &fxIntegerStringSort.head;
    const xSortDescriptor* texts = &fxTextStringSort.head;

    xListValue Integers(std::initializer_list<std::int32_t> components, bool held = true)
    {
        xListValue value{};
        InitDefaultValue(&value, integers);
        for (std::int32_t c : components)
            AppendStringComponent(&value, &c, integers);
        // isHeld is set only after the components are appended.
        value.isHeld = held ? 1 : 0;
        return value;
    }
    xListValue Texts(std::initializer_list<const char*> components, bool held = true)
    {
        xListValue value{};
        InitDefaultValue(&value, texts);
        for (const char* c : components) {
            xCharstringValue component = TemporaryText(c);
            AppendStringComponent(&value, &component, texts);
        }
        value.isHeld = held ? 1 : 0;
        return value;
    }
    // "1 2 (2)"; frees the value.
    std::string Show(xListValue value)
    {
        std::string text;
        for (xListNode* n = value.first; n != nullptr; n = n->next)
            text += std::to_string(reinterpret_cast<FxIntegerNode*>(n)->element) + " ";
        text += "(" + std::to_string(value.length) + ")";
        FreeValue(&value, integers);
        return text;
    }
};

TEST_F(ListStrings, SubStringChecksInOrder)
{
    struct Case {
        std::int32_t start;
        std::int32_t len;
        const char* result;
        const char* message;
    };
    // (4,0) is an empty substring just past the end and is allowed, while (5,0) is not. (3,2) on
    // three components would end at index 4, which is an error. The int32 maximum pair must report
    // an error.
    const Case cases[] = {
        {2, 2, "2 3 (2)", ""},
        {1, 3, "1 2 3 (3)", ""},
        {3, 2, "(0)", "Start+Substring-1 length is greater than string length"},
        {4, 0, "(0)", ""},
        {5, 0, "(0)", "Start+Substring-1 length is greater than string length"},
        {0, 1, "(0)", "Start is less than or equal to zero"},
        {1, -1, "(0)", "SubLength is less than zero"},
        {2147483647, 2147483647, "(0)", "Start+Substring-1 length is greater than string length"},
    };
    xListValue held = Integers({1, 2, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.len));
        xListValue result{};
        // The held operand stays intact, and each call fills a fresh result.
        SubStringOfString(&held, c.start, c.len, &result, integers);
        EXPECT_EQ(Show(result), c.result);
        EXPECT_EQ(TakeReport(), *c.message ? std::string("Operator SubString|") + c.message : "");
        // A temporary operand is freed on every path.
        xListValue temporary = Integers({1, 2, 3}, false);
        SubStringOfString(&temporary, c.start, c.len, &result, integers);
        EXPECT_EQ(Show(result), c.result);
        EXPECT_EQ(temporary.first, nullptr);
        TakeReport();
    }
    xListValue empty = Integers({});
    xListValue result{};
    // An empty operand gets "Length is zero" rather than any of the range messages.
    SubStringOfString(&empty, 1, 0, &result, integers);
    EXPECT_EQ(TakeReport(), "Operator SubString|Length is zero");
    // After all the calls above, the held operand still has its three components.
    EXPECT_EQ(Show(held), "1 2 3 (3)");
}

TEST_F(ListStrings, SelectReplacesABadIndexByOne)
{
    struct Case {
        std::int32_t i;
        std::int32_t component;
        const char* message;
    };
    // Any index outside 1..3 is replaced by 1, so component 10 is returned along with a report.
    const Case cases[] = {
        {3, 30, ""},
        {1, 10, ""},
        {5, 10, "Index > string length. Index set to 1"},
        {0, 10, "Index <= 0. Index set to 1"},
        {-7, 10, "Index <= 0. Index set to 1"},
    };
    xListValue value = Integers({10, 20, 30});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        // The pointer refers to the component inside the list, so writing through it modifies the
        // string.
        EXPECT_EQ(*static_cast<std::int32_t*>(SelectStringComponent(&value, c.i, integers)), c.component);
        EXPECT_EQ(TakeReport(), *c.message ? std::string("Extract/Modify of string sort|") + c.message : "");
    }
    EXPECT_EQ(Show(value), "10 20 30 (3)");
}

TEST_F(ListStrings, ModifyOnAnEmptyStringAddsOneZeroComponent)
{
    xListValue value = Integers({});
    // With no components, the call appends one default component with value 0 and returns a
    // pointer to it. Writing 9 through that pointer sets the string's only element.
    auto* component = static_cast<std::int32_t*>(SelectStringComponent(&value, 4, integers));
    EXPECT_EQ(TakeReport(), "Extract/Modify of string sort|String is empty. One component added, Index set to 1");
    EXPECT_EQ(*component, 0);
    *component = 9;
    EXPECT_EQ(value.first, value.last);
    EXPECT_EQ(Show(value), "9 (1)");
}

TEST_F(ListStrings, ConcatenationMovesTemporaryNodesAndCopiesHeldOnes)
{
    // Both operands are temporary, so their nodes are relinked: the result starts at a's first
    // node and ends at b's.
    xListValue a = Integers({1, 2}, false);
    xListValue b = Integers({3}, false);
    xListNode* aFirst = a.first;
    xListNode* bFirst = b.first;
    xListValue result{};
    ConcatenateStrings(&a, &b, &result, integers);
    EXPECT_EQ(result.first, aFirst);
    EXPECT_EQ(result.last, bFirst) << "no node is copied";
    EXPECT_EQ(result.isHeld, 0);
    EXPECT_EQ(Show(result), "1 2 3 (3)");

    xListValue held = Integers({4, 5});
    xListValue empty = Integers({});
    const struct {
        xListValue* a;
        xListValue* b;
        const char* result;
    } cases[] = {
        {&held, &held, "4 5 4 5 (4)"},
        {&empty, &held, "4 5 (2)"},
        {&held, &empty, "4 5 (2)"},
        {&empty, &empty, "(0)"},
    };
    for (const auto& c : cases) {
        ConcatenateStrings(c.a, c.b, &result, integers);
        // Held operands are copied, so the result never shares the held first node. Held joined
        // with itself gives four components.
        EXPECT_NE(result.first, held.first);
        EXPECT_EQ(Show(result), c.result);
    }
    EXPECT_EQ(Show(held), "4 5 (2)");
}

TEST_F(ListStrings, FirstAndLastDeliverInPlaceOrAsACopy)
{
    xListValue held = Texts({"a", "b"});
    xCharstringValue buffer = nullptr;
    // For a held string, First points into its first node and leaves the buffer untouched.
    auto* first = static_cast<xCharstringValue*>(FirstOfString(&held, &buffer, texts));
    EXPECT_EQ(first, &reinterpret_cast<FxTextNode*>(held.first)->element);
    auto* last = static_cast<xCharstringValue*>(LastOfString(&held, &buffer, texts));
    EXPECT_EQ(TextOf(*last), "b");

    xListValue temporary = Texts({"a", "b"}, false);
    // For a temporary string, the component is copied into buffer with the temporary mark and the
    // string itself is freed.
    last = static_cast<xCharstringValue*>(LastOfString(&temporary, &buffer, texts));
    EXPECT_EQ(last, &buffer);
    EXPECT_EQ(TextOf(buffer), "b");
    EXPECT_EQ(buffer[0], xTemporaryMarker);
    EXPECT_EQ(temporary.first, nullptr);
    FreeAndClear(buffer);

    xListValue empty = Texts({});
    buffer = HeldText("x");
    xCharstringValue old = buffer;
    // On an empty string, buffer is set to nullptr and its address is returned. The old text is
    // not freed by the call, so it is kept in old and freed here.
    EXPECT_EQ(FirstOfString(&empty, &buffer, texts), &buffer);
    EXPECT_EQ(TakeReport(), "Operator First|Length is zero");
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(LastOfString(&empty, &buffer, texts), &buffer);
    EXPECT_EQ(TakeReport(), "Operator Last|Length is zero");
    FreeAndClear(old);

    xCharstringValue component = HeldText("m");
    xListValue made{};
    // MakeStringOf builds a temporary one-component string. StringLength consumes it, which leaves
    // first null.
    MakeStringOf(&component, &made, texts);
    EXPECT_EQ(made.isHeld, 0);
    EXPECT_EQ(StringLength(&made, texts), 1);
    EXPECT_EQ(made.first, nullptr) << "Length gives up a temporary string";
    FreeAndClear(component);
    FreeValue(&held, texts);
}

}  // namespace

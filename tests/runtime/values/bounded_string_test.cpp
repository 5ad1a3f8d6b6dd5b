// Strings with an upper size: concatenation cut to the size, appends to a full string, SubString and
// the index rule over places in the value.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "operator_test_base.h"
#include "runtime/host/host.h"
#include "runtime/values/bounded_string.h"
#include "runtime/values/value_ops.h"

using namespace fixture;

namespace {

// Integers builds a value by appending one component at a time through the descriptor, so a list
// longer than the upper size of 4 would be cut with a report. Show prints the components and then
// the length, as "1 2 3 (3)".
class BoundedStrings : public OperatorTest {
protected:
    const xSortDescriptor* integers = &fxIntegerLStringSort.head;  // upper size 4
    const xSortDescriptor* texts = &fxTextLStringSort.head;        // upper size 2

    FxIntegerLString Integers(std::initializer_list<std::int32_t> components)
    {
        FxIntegerLString value{};
        for (std::int32_t c : components)
            AppendLStringComponent(&value, &c, integers);
        return value;
    }
    static std::string Show(const FxIntegerLString& value)
    {
        std::string text;
        for (std::int32_t i = 0; i < value.length; ++i)
            text += std::to_string(value.elements[i]) + " ";
        return text + "(" + std::to_string(value.length) + ")";
    }
};

TEST_F(BoundedStrings, ConcatenationIsCutToTheUpperSize)
{
    struct Case {
        FxIntegerLString a;
        FxIntegerLString b;
        const char* result;
        const char* report;
    };
    // Results longer than 4 are cut: 3 + 3 components keep 1 2 3 4 and report, while 2 + 2 fill
    // the size exactly without a report. Integers builds the case values before the loop, and none
    // goes past the size, so no report is pending when a case starts.
    const Case cases[] = {
        {Integers({1, 2, 3}), Integers({4, 5, 6}), "1 2 3 4 (4)",
         "Operator Concat in String|Result length > size. Result stripped"},
        {Integers({1, 2}), Integers({3, 4}), "1 2 3 4 (4)", ""},
        {Integers({}), Integers({7}), "7 (1)", ""},
        {Integers({1, 2, 3, 4}), Integers({5}), "1 2 3 4 (4)",
         "Operator Concat in String|Result length > size. Result stripped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // The operands are copied because the operation takes non-const pointers.
        FxIntegerLString a = c.a;
        FxIntegerLString b = c.b;
        FxIntegerLString result{};
        ConcatenateLStrings(&a, &b, &result, integers);
        EXPECT_EQ(Show(result), c.result);
        EXPECT_EQ(TakeReport(), c.report);
    }
}

TEST_F(BoundedStrings, AppendToAFullStringLeavesItUnchanged)
{
    FxIntegerLString value = Integers({1, 2, 3, 4});
    EXPECT_EQ(TakeReport(), "");
    std::int32_t more = 5;
    // An append to the full string reports and leaves both the four components and the length as
    // they were.
    AppendLStringComponent(&value, &more, integers);
    EXPECT_EQ(TakeReport(), "Append to string sort with upper size|String is full. Component not appended");
    EXPECT_EQ(Show(value), "1 2 3 4 (4)");
}

TEST_F(BoundedStrings, SubStringAndSelectFollowTheListForm)
{
    const FxIntegerLString value = Integers({1, 2, 3});
    struct SubCase {
        std::int32_t start;
        std::int32_t len;
        const char* result;
        const char* report;
    };
    // Start counts from 1 here: start 2 for 2 of "1 2 3" gives "2 3", and start 4 with length 0 is
    // empty without a report. Start 3 for 2 would end at component 3 + 2 - 1 = 4, past length 3.
    // Start 0 is rejected.
    const SubCase subCases[] = {
        {2, 2, "2 3 (2)", ""},
        {4, 0, "(0)", ""},
        {3, 2, "(0)", "Operator SubString|Start+Substring-1 length is greater than string length"},
        {0, 1, "(0)", "Operator SubString|Start is less than or equal to zero"},
    };
    for (const SubCase& c : subCases) {
        FxIntegerLString source = value;
        FxIntegerLString result{};
        // Presetting length 99 shows that a reported SubString still leaves the result at length
        // 0.
        result.length = 99;
        SubStringOfLString(&source, c.start, c.len, &result, integers);
        EXPECT_EQ(Show(result), c.result);
        EXPECT_EQ(TakeReport(), c.report);
    }

    FxIntegerLString source = value;
    // Index 3 selects elements[2]. Index 4 is past length 3, so it falls back to elements[0] with
    // a report. An empty string also yields elements[0], and its length stays 0.
    EXPECT_EQ(SelectLStringComponent(&source, 3, integers), &source.elements[2]);
    EXPECT_EQ(SelectLStringComponent(&source, 4, integers), &source.elements[0]);
    EXPECT_EQ(TakeReport(), "Extract/Modify of string sort|Index > string length. Index set to 1");
    FxIntegerLString empty{};
    EXPECT_EQ(SelectLStringComponent(&empty, 2, integers), &empty.elements[0]);
    EXPECT_EQ(TakeReport(), "Extract/Modify of string sort|String is empty. Index set to 1");
    EXPECT_EQ(empty.length, 0);
}

TEST_F(BoundedStrings, FirstAndLastReportTheEmptyStringAndStillAssign)
{
    FxIntegerLString value = Integers({6, 7});
    std::int32_t result = -1;
    FirstOfLString(&value, &result, integers);
    EXPECT_EQ(result, 6);
    LastOfLString(&value, &result, integers);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(TakeReport(), "");
    FxIntegerLString empty{};
    // On an empty string Last reports and still assigns, setting the result to 0. First reports in
    // the same way.
    LastOfLString(&empty, &result, integers);
    EXPECT_EQ(TakeReport(), "Operator Last|Length is zero");
    EXPECT_EQ(result, 0);
    FirstOfLString(&empty, &result, integers);
    EXPECT_EQ(TakeReport(), "Operator First|Length is zero");
}

TEST_F(BoundedStrings, ComponentsAreCopiedFromHeldStringsAndTakenFromTemporaries)
{
    xCharstringValue component = HeldText("a");
    FxLString made{};
    // A held component is copied into the new string, so elements[0] is another block and carries
    // the temporary marker. The caller still frees its own component.
    MakeLStringOf(&component, &made, texts);
    EXPECT_EQ(made.length, 1);
    EXPECT_NE(made.elements[0], component);
    EXPECT_EQ(made.elements[0][0], xTemporaryMarker);
    FreeAndClear(component);

    FxLString held{};
    // The flags make the assigned string hold its components as held. FirstOfLString then hands
    // back a separate block with the same text, which is freed here.
    AssignValueWithFlags(&held, &made, xAssignCopyIfHeld | xAssignMarkHeld, texts);
    xCharstringValue first = nullptr;
    FirstOfLString(&held, &first, texts);
    EXPECT_NE(first, held.elements[0]) << "a held component is copied";
    EXPECT_EQ(TextOf(first), "a");
    FreeAndClear(first);

    xCharstringValue appended = TemporaryText("b");
    // A temporary component is taken over rather than copied: the stored pointer is the same
    // block, now marked held. FreeValue then releases it together with the rest of the string.
    AppendLStringComponent(&held, &appended, texts);
    EXPECT_EQ(held.elements[1], appended);
    EXPECT_EQ(held.elements[1][0], xHeldMarker);
    FreeValue(&held, texts);
}

}  // namespace

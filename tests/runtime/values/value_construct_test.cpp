// Constructors, defaults and the array index check.
#include <gtest/gtest.h>

#include "runtime/host/host.h"
#include "runtime/values/value_ops.h"
#include "value_test_base.h"

using namespace fixture;

namespace {

class Construction : public ValueTest {};

// The sort holds at most two components. The third argument is dropped, its error is printed once,
// and the error flag is set. The null argument ends the list.
TEST_F(Construction, LStringBeyondItsUpperSizeIsReportedOnce)
{
    xCharstringValue a = HeldText("a");
    xCharstringValue b = HeldText("b");
    xCharstringValue c = HeldText("c");
    FxLString value;
    MakeValue(&value, &fxTextLStringSort.head, {a, b, c, nullptr});
    EXPECT_EQ(value.length, 2);
    EXPECT_EQ(TextOf(value.elements[0]), "a");
    EXPECT_EQ(TextOf(value.elements[1]), "b");
    const std::string printed = Printed();
    EXPECT_NE(printed.find("\nError in SDL Operator:\n  Make! string sort with upper size\n"
                           "  String is full. Component not appended\n"),
              std::string::npos);
    // find and rfind agree only if the message appears exactly once.
    EXPECT_EQ(printed.find("String is full"), printed.rfind("String is full"));
    EXPECT_EQ(xKernel.xErrorFlag, 1);
    FreeValue(&value, &fxTextLStringSort.head);
    // The arguments stay the test's after MakeValue, so they are freed apart from the value.
    for (char* text : {a, b, c})
        FreeAndClear(text);
}

TEST_F(Construction, StructTakesOptionalsAndDefaults)
{
    xCharstringValue name = HeldText("n");
    std::int32_t count = 5;
    int present = 1;
    FxRecord value;
    // name; count present with 5; note absent; level absent (takes its default).
    MakeValue(&value, &fxRecordSort.head, {&name, &present, &count, nullptr, nullptr});
    EXPECT_NE(value.name, name) << "a held argument is copied";
    EXPECT_EQ(value.name[0], xTemporaryMarker) << "a constructed value is a temporary";
    EXPECT_EQ(value.count, 5);
    EXPECT_EQ(value.countPresent, 1);
    EXPECT_EQ(value.note, nullptr);
    EXPECT_EQ(value.notePresent, 0);
    // level was passed as null, so it takes the sort's default.
    EXPECT_EQ(value.level, fxRecordLevelDefault);
    FreeValue(&value, &fxRecordSort.head);
    FreeAndClear(name);
}

TEST_F(Construction, BitFieldsAreStoredThroughTheirAccessors)
{
    std::int32_t first = 1;
    int low = 5;
    int high = 3;
    std::int32_t last = 2;
    FxBits value;
    MakeValue(&value, &fxBitsSort.head, {&first, &low, &high, &last});
    EXPECT_EQ(value.first, 1);
    // Each accessor stores its part: low 5 and high 3 pack as 5 | 24 = 29.
    EXPECT_EQ(value.bits, 5 | (3 << 3));
    EXPECT_EQ(value.last, 2);
}

TEST_F(Construction, PowerSetIgnoresMembersOutOfRange)
{
    // Only 0 and 39 are in range. 0 sets bit 0 of word 0. 39 = 32 + 7 sets bit 7 of word 1. 40 and
    // -1 are ignored, and the null pointer ends the arguments.
    std::int32_t members[] = {0, 39, 40, -1};
    FxPowerSet value;
    MakeValue(&value, &fxPowerSetSort.head, {&members[0], &members[1], &members[2], &members[3], nullptr});
    EXPECT_EQ(value.words[0], 1u);
    EXPECT_EQ(value.words[1], 1u << 7);
}

TEST_F(Construction, ObjectIdentifierAppendsUntilTheNullArgument)
{
    std::int32_t parts[] = {1, 2, 3};
    xListValue value;
    // Arguments are appended until the first null, so 3 after it is never read. The result is two
    // elements long and marked temporary (isHeld 0).
    MakeValue(&value, &xObjectIdentifierDescriptor.head, {&parts[0], &parts[1], nullptr, &parts[2]});
    EXPECT_EQ(value.length, 2);
    EXPECT_EQ(reinterpret_cast<xObjectIdentifierNode*>(value.last)->element, 2);
    EXPECT_EQ(value.isHeld, 0);
    FreeValue(&value, &xObjectIdentifierDescriptor.head);
}

TEST_F(Construction, ChoiceStoresTagAndAlternative)
{
    xCharstringValue text = TemporaryText("c");
    FxChoice value;
    MakeChoiceValue(&value, &fxChoiceSort.head, 1, text);
    EXPECT_EQ(value.tag, 1);
    // Because the temporary is taken over, freeing the value also releases text, so text isn't
    // freed on its own.
    EXPECT_EQ(value.alternative.text, text) << "a temporary passed by pointer is taken over";
    FreeValue(&value, &fxChoiceSort.head);
}

TEST_F(Construction, ArrayFillCopiesIntoEveryElement)
{
    xCharstringValue text = TemporaryText("f");
    FxTextArray texts;
    // The first element receives the temporary block itself; every other element gets its own
    // copy, as the distinct pointers below show.
    MakeArrayValue(&texts, &fxTextArraySort.head, text);
    EXPECT_EQ(texts.elements[0], text);
    for (char* element : texts.elements)
        EXPECT_EQ(TextOf(element), "f");
    EXPECT_NE(texts.elements[1], texts.elements[2]);
    FreeValue(&texts, &fxTextArraySort.head);

    std::int32_t seven = 7;
    FxIntegerArray numbers;
    // A flat element is passed by address and copied into all elements.
    MakeArrayValue(&numbers, &fxIntegerArraySort.head, &seven);
    for (std::int32_t element : numbers.elements)
        EXPECT_EQ(element, 7);
}

TEST_F(Construction, GeneralArrayFillSetsTheDefault)
{
    xCharstringValue text = HeldText("g");
    FxGeneralArray value;
    // A general array fill sets only the default, as a copy of the held text. The value has no
    // entries and is marked temporary.
    MakeArrayValue(&value, &fxGeneralArraySort.head, text);
    EXPECT_EQ(value.first, nullptr);
    EXPECT_EQ(value.isHeld, 0);
    EXPECT_EQ(TextOf(value.defaultValue), "g");
    EXPECT_NE(value.defaultValue, text);
    FreeValue(&value, &fxGeneralArraySort.head);
    FreeAndClear(text);
}

TEST_F(Construction, DefaultsOfListsAndStructs)
{
    xListValue identifier;
    InitDefaultValue(&identifier, &xObjectIdentifierDescriptor.head);
    EXPECT_EQ(identifier.first, nullptr);
    EXPECT_EQ(identifier.length, 0);
    // A default list or general array is marked held (isHeld 1). A default struct has zero fields
    // except level, which takes its declared default.
    EXPECT_EQ(identifier.isHeld, 1);

    FxRecord record;
    InitDefaultValue(&record, &fxRecordSort.head);
    EXPECT_EQ(record.level, fxRecordLevelDefault);
    EXPECT_EQ(record.countPresent, 0);
    EXPECT_EQ(record.name, nullptr);

    FxGeneralArray map;
    InitDefaultValue(&map, &fxGeneralArraySort.head);
    EXPECT_EQ(map.isHeld, 1);
}

// The index tried, the index CheckArrayIndex is expected to return, and whether an out-of-range
// report is printed.
struct IndexCase {
    std::int32_t index;
    std::int32_t used;
    bool reported;
};

TEST_F(Construction, ArrayIndexOutsideTheRangeIsReportedAndReplaced)
{
    // Integer arrays accept 1 through 10. 11, 0 and the lowest 32-bit value are reported and
    // replaced by 1. The minimum is written as -2147483647 - 1 because 2147483648 does not fit a
    // 32-bit int.
    const IndexCase cases[] = {{1, 1, false}, {10, 10, false}, {11, 1, true}, {0, 1, true}, {-2147483647 - 1, 1, true}};
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.index);
        // Each case starts with a clear error flag and fresh output, so each report and flag is
        // checked on its own. The next test shows that a report is not repeated while the flag
        // stays set.
        ClearErrorFlag();
        EndCapture();
        StartCapture();
        EXPECT_EQ(CheckArrayIndex(c.index, &fxIntegerArraySort.head), c.used);
        const std::string printed = Printed();
        EXPECT_EQ(printed.find("\nError in SDL array index in sort Integer:\n  ") != std::string::npos, c.reported);
        if (c.reported) {
            EXPECT_NE(printed.find(std::to_string(c.index) + " out of range\n"), std::string::npos);
        }
        EXPECT_EQ(xKernel.xErrorFlag, c.reported ? 1 : 0);
    }
}

TEST_F(Construction, SecondErrorInTheSameStepPrintsNothing)
{
    CheckArrayIndex(11, &fxIntegerArraySort.head);
    const std::string first = Printed();
    // With no ClearErrorFlag between the calls, the report for 12 adds nothing to the output.
    CheckArrayIndex(12, &fxIntegerArraySort.head);
    EXPECT_EQ(Printed(), first);
}

}  // namespace

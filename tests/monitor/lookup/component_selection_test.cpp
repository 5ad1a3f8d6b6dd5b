// Which sorts offer component selection, and which index sorts a general array's entries can be selected by.
#include "monitor/lookup/component_selection.h"
#include "runtime/sort_fixture.h"

#include <gtest/gtest.h>

namespace {

// Arrays, records, choices, unions, the string sorts, the own link and the ref sort return 1. The
// integer, charstring, color, power-set, bag and small-int sorts return 0.
TEST(ComponentSelection, OnlyConstructedSortsWithComponentsAreStructured)
{
    using namespace fixture;
    const struct {
        const xSortDescriptor* sort;
        int structured;
    } kCases[] = {
        {&xIntegerDescriptor, 0},      {&xCharstringDescriptor, 0}, {&fxColorSort.head, 0},
        {&fxPowerSetSort.head, 0},     {&fxTextBagSort.head, 0},    {&fxIntegerArraySort.head, 1},
        {&fxGeneralArraySort.head, 1}, {&fxRecordSort.head, 1},     {&fxChoiceSort.head, 1},
        {&fxUnionSort.head, 1},        {&fxTextStringSort.head, 1}, {&fxTextLStringSort.head, 1},
        {&fxOwnLinkSort.head, 1},      {&fxRefIntegerSort.head, 1}, {&fxSmallIntSort.head, 0},
    };
    // The sort's name labels any failing case.
    for (const auto& c : kCases)
        EXPECT_EQ(IsStructuredSort(c.sort), c.structured) << c.sort->name;
}

// The integer, natural, character, charstring, PId and small-int sorts are accepted as indexes.
// Real, boolean, time and the color sort are refused.
TEST(ComponentSelection, GeneralArrayEntriesAreSelectedByDiscreteAndTextIndexesOnly)
{
    const struct {
        const xSortDescriptor* sort;
        int accepted;
    } kCases[] = {
        {&xIntegerDescriptor, 1},        {&xNaturalDescriptor, 1}, {&xCharacterDescriptor, 1},
        {&xCharstringDescriptor, 1},     {&xPIdDescriptor, 1},     {&fixture::fxSmallIntSort.head, 1},
        {&xRealDescriptor, 0},           {&xBooleanDescriptor, 0}, {&xTimeDescriptor, 0},
        {&fixture::fxColorSort.head, 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(IsGeneralArrayIndexSort(c.sort), c.accepted) << c.sort->name;
}

}  // namespace

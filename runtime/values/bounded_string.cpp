// String generator with an upper size: components in place after the length.
#include "runtime/values/bounded_string.h"

#include <algorithm>
#include <cstring>

#include "runtime/kernel/error_reports.h"
#include "runtime/values/list_values.h"
#include "runtime/values/string_index_rules.h"
#include "runtime/values/value_ops.h"

namespace {

// The String descriptor beneath any syntype layers; every operator here reads its layout from it.
const xLStringDescriptor* LStringSortOf(const xSortDescriptor* stringSort)
{
    return DescriptorAs<xLStringDescriptor>(SkipSyntypeLayers(stringSort));
}

xLStringValue* AsLString(void* string) { return static_cast<xLStringValue*>(string); }

// The length as far as the places go, so that a bad length never reaches past them.
std::int32_t LengthOf(void* string, const xLStringDescriptor* l)
{
    // A length of -3 gives 0, and a length above maxLength gives maxLength.
    return std::clamp(AsLString(string)->length, 0, l->maxLength);
}

// Place p counted from 0.
void* PlaceAt(void* string, std::int32_t p, const xLStringDescriptor* l)
{
    // Place p lies at byte elementOffset + p * element size: with offset 8 and size 4, place 2 is
    // at byte 16.
    return ByteAt(string, l->elementOffset + static_cast<std::ptrdiff_t>(p) * l->elementSort->size);
}

void StartEmptyResult(void* result, const xLStringDescriptor* l)
{
    // Zeroes the whole value, so the length starts at 0 and unused places are zero bytes.
    std::memset(result, 0, static_cast<std::size_t>(l->head.size));
}

// Assigns count components of from, starting at place first, to the end of result.
void AppendPlaces(void* result, void* from, std::int32_t first, std::int32_t count, const xLStringDescriptor* l)
{
    // Each component goes at result's current length, which rises by one per step, so successive
    // calls append in order.
    for (std::int32_t p = first; p < first + count; ++p) {
        AssignValueWithFlags(PlaceAt(result, AsLString(result)->length, l), PlaceAt(from, p, l), xAssignIntoResult,
                             l->elementSort);
        ++AsLString(result)->length;
    }
}

void* AssignEnd(void* string, void* result, const xSortDescriptor* stringSort, bool last)
{
    const xLStringDescriptor* l = LStringSortOf(stringSort);
    const std::int32_t length = LengthOf(string, l);
    // The report does not stop the operator; place 0 is assigned anyway.
    if (length == 0) ReportOperatorError(last ? "Operator Last" : "Operator First", "Length is zero");
    const std::int32_t place = last && length > 0 ? length - 1 : 0;
    return AssignValueWithFlags(result, PlaceAt(string, place, l), xAssignIntoResult, l->elementSort);
}

}  // namespace

void* MakeLStringOf(void* component, void* result, const xSortDescriptor* stringSort)
{
    const xLStringDescriptor* l = LStringSortOf(stringSort);
    StartEmptyResult(result, l);
    AsLString(result)->length = 1;
    // The one component goes to place 0, after the zero fill and the length of 1 are set.
    AssignValueWithFlags(PlaceAt(result, 0, l), component, xAssignIntoResult, l->elementSort);
    return result;
}

void* FirstOfLString(void* string, void* result, const xSortDescriptor* stringSort)
{
    return AssignEnd(string, result, stringSort, false);
}

void* LastOfLString(void* string, void* result, const xSortDescriptor* stringSort)
{
    return AssignEnd(string, result, stringSort, true);
}

void* ConcatenateLStrings(void* a, void* b, void* result, const xSortDescriptor* stringSort)
{
    const xLStringDescriptor* l = LStringSortOf(stringSort);
    const std::int32_t lengthA = LengthOf(a, l);
    std::int32_t lengthB = LengthOf(b, l);
    StartEmptyResult(result, l);
    // With maxLength 5, lengths 3 and 4 give lengthB = 2, so the result has 5 components: all of
    // a, then the first two of b.
    if (lengthA + lengthB > l->maxLength) {
        ReportOperatorError("Operator Concat in String", "Result length > size. Result stripped");
        lengthB = l->maxLength - lengthA;
    }
    AppendPlaces(result, a, 0, lengthA, l);
    AppendPlaces(result, b, 0, lengthB, l);
    return result;
}

void* SubStringOfLString(void* string, std::int32_t start, std::int32_t len, void* result,
                         const xSortDescriptor* stringSort)
{
    const xLStringDescriptor* l = LStringSortOf(stringSort);
    StartEmptyResult(result, l);
    // SubStringFailure gets the clamped length. Start is 1-based, so place start - 1 is the first
    // one copied.
    if (const char* failure = SubStringFailure(LengthOf(string, l), start, len))
        ReportOperatorError(xSubStringOperator, failure);
    else
        AppendPlaces(result, string, start - 1, len, l);
    return result;
}

void AppendLStringComponent(void* string, void* component, const xSortDescriptor* stringSort)
{
    const xLStringDescriptor* l = LStringSortOf(stringSort);
    const std::int32_t length = LengthOf(string, l);
    // A full string is reported and left unchanged, and the component is not taken.
    if (length >= l->maxLength) {
        ReportOperatorError("Append to string sort with upper size", "String is full. Component not appended");
        return;
    }
    // Stored held, since the component now lives in the string.
    AssignValueWithFlags(PlaceAt(string, length, l), component, xAssignHeldElement, l->elementSort);
    // The length rises only after the component is in place.
    AsLString(string)->length = length + 1;
}

void* SelectLStringComponent(void* string, std::int32_t i, const xSortDescriptor* stringSort)
{
    const xLStringDescriptor* l = LStringSortOf(stringSort);
    const std::int32_t length = LengthOf(string, l);
    // The empty string answers place 0, and its length stays 0.
    if (length == 0) {
        ReportOperatorError(xSelectOperator, "String is empty. Index set to 1");
        return PlaceAt(string, 0, l);
    }
    // CheckStringIndex answers the 1-based index to use, which is 1 after a report for a bad
    // index; subtracting 1 gives the place.
    return PlaceAt(string, CheckStringIndex(i, length) - 1, l);
}

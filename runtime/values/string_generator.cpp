// String generator in list form: components kept in a singly linked list of nodes.
#include "runtime/values/string_generator.h"

#include "runtime/kernel/error_reports.h"
#include "runtime/values/list_values.h"
#include "runtime/values/string_index_rules.h"
#include "runtime/values/value_ops.h"

namespace {

xListValue* AsList(void* string) { return static_cast<xListValue*>(string); }

// Either a non-positive length or a missing first node counts as empty, so NodeAt and the end
// accessors never walk a list without nodes.
bool IsEmptyString(const xListValue* list) { return list->length <= 0 || list->first == nullptr; }

// Node i counted from 1; the caller vouches that the string has it.
xListNode* NodeAt(const xListValue* list, std::int32_t i)
{
    // Walks i - 1 links: for i = 3 the loop advances while i becomes 2 and then 1, stops at 0 and
    // returns the third node.
    xListNode* node = list->first;
    while (--i > 0)
        node = node->next;
    return node;
}

// Zeroes first, last, length and isHeld, so the result starts as an empty temporary.
void StartEmptyResult(void* result) { *AsList(result) = xListValue{}; }

// Appends copies of the components of a held string, or moves in the nodes of a temporary one.
void AppendString(xListValue* result, xListValue* tail, const xSortDescriptor* stringSort)
{
    // The length is added once up front, because the appends below leave length alone;
    // AppendStringComponent and SubStringOfString likewise bump it themselves after each
    // AppendElementNode.
    const xListSortDescriptor* l = ListSortOf(stringSort);
    result->length += tail->length;
    // A held tail still belongs to its owner, so each component is copied into a new node of the
    // result.
    if (IsValueHeld(tail, stringSort)) {
        for (xListNode* n = tail->first; n != nullptr; n = n->next)
            AppendElementNode(result, ListElement(n, l), xAssignHeldElement, l);
        return;
    }
    // Splicing needs result->last set; ConcatenateStrings only calls this after assigning a
    // non-empty a into the result.
    result->last->next = tail->first;
    result->last = tail->last;
    // The moved nodes now belong to the result alone.
    *tail = xListValue{};
}

void* DeliverEnd(void* string, void* buffer, const xSortDescriptor* stringSort, bool last)
{
    const xListValue* list = AsList(string);
    // The report names First or Last by the flag, then DeliverNoElement supplies the zero-filled
    // buffer in place of a component.
    if (IsEmptyString(list)) {
        ReportOperatorError(last ? "Operator Last" : "Operator First", "Length is zero");
        return DeliverNoElement(string, buffer, stringSort);
    }
    return DeliverListElement(string, last ? list->last : list->first, buffer, stringSort);
}

}  // namespace

void* MakeStringOf(void* component, void* result, const xSortDescriptor* stringSort)
{
    StartEmptyResult(result);
    AppendStringComponent(result, component, stringSort);
    return result;
}

std::int32_t StringLength(void* string, const xSortDescriptor* stringSort)
{
    // Read before the release, which may free a temporary operand.
    const std::int32_t length = AsList(string)->length;
    ReleaseIfTemporary(string, stringSort);
    return length;
}

void* FirstOfString(void* string, void* buffer, const xSortDescriptor* stringSort)
{
    return DeliverEnd(string, buffer, stringSort, false);
}

void* LastOfString(void* string, void* buffer, const xSortDescriptor* stringSort)
{
    return DeliverEnd(string, buffer, stringSort, true);
}

void* ConcatenateStrings(void* a, void* b, void* result, const xSortDescriptor* stringSort)
{
    // An empty a adds nothing, so b alone is assigned into the result; otherwise a goes in first
    // and b is appended after it.
    if (AsList(a)->first == nullptr) {
        AssignValueWithFlags(result, b, xAssignIntoResult, stringSort);
        return result;
    }
    AssignValueWithFlags(result, a, xAssignIntoResult, stringSort);
    if (AsList(b)->first != nullptr) AppendString(AsList(result), AsList(b), stringSort);
    return result;
}

void* SubStringOfString(void* string, std::int32_t start, std::int32_t len, void* result,
                        const xSortDescriptor* stringSort)
{
    const xListSortDescriptor* l = ListSortOf(stringSort);
    const xListValue* list = AsList(string);
    StartEmptyResult(result);
    // For length 5, start 2 and len 3 the check passes and nodes 2, 3 and 4 are copied; len 0 also
    // passes and leaves the result empty.
    if (const char* failure = SubStringFailure(list->length, start, len)) {
        ReportOperatorError(xSubStringOperator, failure);
    } else {
        // With len > 0 the range check ensures start <= length, so node start exists.
        xListNode* n = len > 0 ? NodeAt(list, start) : nullptr;
        for (; AsList(result)->length < len && n != nullptr; n = n->next) {
            AppendElementNode(AsList(result), ListElement(n, l), xAssignHeldElement, l);
            ++AsList(result)->length;
        }
    }
    // The operand is released on both paths, after a report too, since its components were copied
    // rather than moved.
    ReleaseIfTemporary(string, stringSort);
    return result;
}

void AppendStringComponent(void* string, void* component, const xSortDescriptor* stringSort)
{
    AppendElementNode(AsList(string), component, xAssignHeldElement, ListSortOf(stringSort));
    ++AsList(string)->length;
}

void* SelectStringComponent(void* string, std::int32_t i, const xSortDescriptor* stringSort)
{
    const xListSortDescriptor* l = ListSortOf(stringSort);
    xListValue* list = AsList(string);
    // An empty string gets one new zero-filled node so Extract! and Modify! still have a location
    // to use.
    if (IsEmptyString(list)) {
        ReportOperatorError(xSelectOperator, "String is empty. One component added, Index set to 1");
        FreeValue(string, stringSort);
        AppendNewNode(list, l);
        list->length = 1;
        return ListElement(list->first, l);
    }
    // The address lies inside the node, so Modify! writes into the string in place; a bad index
    // falls back to node 1.
    return ListElement(NodeAt(list, CheckStringIndex(i, list->length)), l);
}

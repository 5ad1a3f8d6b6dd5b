// List powersets and bags: members kept unique under the element sort's equality, bags with counts.
#include "runtime/values/powerset_bag.h"

#include <algorithm>
#include <cstdint>

#include "runtime/host/host.h"
#include "runtime/kernel/error_reports.h"
#include "runtime/values/list_values.h"
#include "runtime/values/value_ops.h"

namespace {

// Shared message for the two bag-overflow reports, from Incl and from or.
constexpr const char* kTooManyItems = "Too many items in bag";

xListValue* AsList(void* set) { return static_cast<xListValue*>(set); }

// Any list sort other than xBag is treated as a list powerset.
bool IsBag(const xListSortDescriptor* l) { return l->head.kind == xBag; }

// A powerset member has no count field and counts as 1. This lets the length, subset, intersection
// and union code treat both kinds alike.
std::int32_t CountOf(xListNode* node, const xListSortDescriptor* l) { return IsBag(l) ? AsBagNode(node)->count : 1; }

// Searches held data only, so nothing is consumed.
xListNode* FindInList(void* element, const xListValue* set, const xListSortDescriptor* l)
{
    for (xListNode* n = set->first; n != nullptr; n = n->next) {
        if (IsValueEqualKeeping(ListElement(n, l), element, l->elementSort)) return n;
    }
    return nullptr;
}

// A new member at the end holding element stored with flags, with count copies of it.
void AppendMember(xListValue* set, void* element, xAssignFlags flags, std::int32_t count, const xListSortDescriptor* l)
{
    // Adding count to length keeps the set's length equal to the sum of the counts. For a
    // powerset, count is always 1 here.
    xListNode* node = AppendElementNode(set, element, flags, l);
    if (IsBag(l)) AsBagNode(node)->count = count;
    set->length += count;
}

// previous is null when node is first. A node that was last hands that role to previous, so
// removing the only node leaves first and last both null. The caller frees the node.
void UnlinkNode(xListValue* set, xListNode* previous, xListNode* node)
{
    if (previous == nullptr)
        set->first = node->next;
    else
        previous->next = node->next;
    if (set->last == node) set->last = previous;
}

// Every member of a in b, for a bag with a count in b at least its count in a.
bool IsContainedIn(const xListValue* a, const xListValue* b, const xListSortDescriptor* l)
{
    // For a = {x:2} and b = {x:1}, the match for x has count 1 < 2, so the answer is false. For a
    // powerset, both counts are 1, so only presence matters.
    for (xListNode* n = a->first; n != nullptr; n = n->next) {
        xListNode* match = FindInList(ListElement(n, l), b, l);
        if (match == nullptr || CountOf(match, l) < CountOf(n, l)) return false;
    }
    return true;
}

// The operands of a comparison are given up once it is decided.
int ReleaseComparedSets(int answer, void* a, void* b, const xSortDescriptor* setSort)
{
    // Both are released only after the answer is computed, because the comparison reads both
    // lists.
    ReleaseIfTemporary(a, setSort);
    ReleaseIfTemporary(b, setSort);
    return answer;
}

// Value-initialising gives no nodes and length 0, with isHeld 0. This makes the result a
// temporary.
void StartEmptyResult(void* result) { *AsList(result) = xListValue{}; }

}  // namespace

xListNode* FindListMember(void* member, void* set, const xSortDescriptor* setSort)
{
    const xListSortDescriptor* l = ListSortOf(setSort);
    // A held member can be compared in place. A temporary is first copied into a held scratch
    // cell, so that IsValueEqualKeeping can test it and it is then freed only once.
    if (IsValueHeld(member, l->elementSort)) return FindInList(member, AsList(set), l);
    void* scratch = NewScratchElement(member, l->elementSort);
    xListNode* found = FindInList(scratch, AsList(set), l);
    FreeScratchElement(scratch, l->elementSort);
    return found;
}

void AddListSetMember(void* member, void* set, const xSortDescriptor* setSort)
{
    const xListSortDescriptor* l = ListSortOf(setSort);
    xListValue* list = AsList(set);
    // The member is consumed into scratch before any branch, so each branch must either free its
    // value or move it into a node.
    void* scratch = NewScratchElement(member, l->elementSort);
    // A full bag is rejected before the search, so even an existing member cannot push the length
    // past INT32_MAX. A powerset never takes this branch.
    if (IsBag(l) && list->length == INT32_MAX) {
        ReportOperatorError("Operator Incl", kTooManyItems);
        FreeValue(scratch, l->elementSort);
    } else if (xListNode* existing = FindInList(scratch, list, l)) {
        if (IsBag(l)) {
            ++AsBagNode(existing)->count;
            ++list->length;
        }
        // A powerset ignores a duplicate. Either way, the scratch value is not stored.
        FreeValue(scratch, l->elementSort);
    } else {
        // The value is moved into the new node, so the following FreeAndClear releases only the
        // scratch cell.
        AppendMember(list, scratch, xAssignMoveHeld, 1, l);
    }
    // This frees the scratch cell itself on all three paths.
    FreeAndClear(scratch);
}

void RemoveListSetMember(void* member, void* set, const xSortDescriptor* setSort)
{
    const xListSortDescriptor* l = ListSortOf(setSort);
    xListValue* list = AsList(set);
    void* scratch = NewScratchElement(member, l->elementSort);
    xListNode* previous = nullptr;
    // previous trails n, so a matching node can be unlinked without a second walk.
    for (xListNode* n = list->first; n != nullptr; previous = n, n = n->next) {
        if (!IsValueEqualKeeping(ListElement(n, l), scratch, l->elementSort)) continue;
        // Length drops by exactly one: one count of a bag member, or the whole powerset member.
        --list->length;
        if (IsBag(l) && AsBagNode(n)->count > 1) {
            --AsBagNode(n)->count;
        } else {
            UnlinkNode(list, previous, n);
            FreeValue(ListElement(n, l), l->elementSort);
            FreeAndClear(n);
        }
        // Members are unique, so the first match is the only one. A member not found leaves the
        // set unchanged.
        break;
    }
    FreeScratchElement(scratch, l->elementSort);
}

void* MakeListSetSingleton(void* member, void* result, const xSortDescriptor* setSort)
{
    StartEmptyResult(result);
    // The result's length becomes 1.
    AppendMember(AsList(result), member, xAssignHeldElement, 1, ListSortOf(setSort));
    return result;
}

bool IsListSetMember(void* member, void* set, const xSortDescriptor* setSort)
{
    const int found = FindListMember(member, set, setSort) != nullptr;
    // The set is released only after the search, because FindListMember reads its nodes.
    ReleaseIfTemporary(set, setSort);
    return found;
}

void* InclListSet(void* member, void* set, void* result, const xSortDescriptor* setSort)
{
    // xAssignIntoResult places the set into result before the in-place add. The header describes
    // it as taking over a temporary and copying a held set.
    AssignValueWithFlags(result, set, xAssignIntoResult, setSort);
    AddListSetMember(member, result, setSort);
    return result;
}

void* DelListSet(void* member, void* set, void* result, const xSortDescriptor* setSort)
{
    AssignValueWithFlags(result, set, xAssignIntoResult, setSort);
    RemoveListSetMember(member, result, setSort);
    return result;
}

bool IsListSetProperSubset(void* a, void* b, const xSortDescriptor* setSort)
{
    const xListValue* la = AsList(a);
    const xListValue* lb = AsList(b);
    // Comparing lengths first skips the member search when it cannot succeed. With bags, the
    // lengths are sums of counts, so {x:2} < {x:3} holds.
    const bool answer = la->length < lb->length && IsContainedIn(la, lb, ListSortOf(setSort));
    return ReleaseComparedSets(answer, a, b, setSort);
}

bool IsListSetSubset(void* a, void* b, const xSortDescriptor* setSort)
{
    const xListValue* la = AsList(a);
    const xListValue* lb = AsList(b);
    // b being shorter already rules out containment, so the search runs only when lb->length >=
    // la->length.
    const bool answer = lb->length >= la->length && IsContainedIn(la, lb, ListSortOf(setSort));
    return ReleaseComparedSets(answer, a, b, setSort);
}

void* IntersectListSets(void* a, void* b, void* result, const xSortDescriptor* setSort)
{
    const xListSortDescriptor* l = ListSortOf(setSort);
    StartEmptyResult(result);
    for (xListNode* n = AsList(a)->first; n != nullptr; n = n->next) {
        // The smaller count is kept. For example, a = {x:3} and b = {x:1} give x:1. For a
        // powerset, min(1,1) is 1.
        if (xListNode* match = FindInList(ListElement(n, l), AsList(b), l))
            AppendMember(AsList(result), ListElement(n, l), xAssignHeldElement,
                         std::min(CountOf(n, l), CountOf(match, l)), l);
    }
    ReleaseIfTemporary(a, setSort);
    ReleaseIfTemporary(b, setSort);
    return result;
}

void* UniteListSets(void* a, void* b, void* result, const xSortDescriptor* setSort)
{
    const xListSortDescriptor* l = ListSortOf(setSort);
    xListValue* united = AsList(result);
    // Union starts from b, so b's members keep their order and a's new members follow.
    AssignValueWithFlags(result, b, xAssignIntoResult, setSort);
    for (xListNode* n = AsList(a)->first; n != nullptr; n = n->next) {
        // A bag's count and length are Integers: the members that would pass the largest one are left out.
        if (IsBag(l) && united->length > INT32_MAX - CountOf(n, l)) {
            // The check is written as a subtraction so the sum itself never overflows. For
            // example, length INT32_MAX-1 with a count of 2 is reported, and this member and every
            // later one of a are not added.
            ReportOperatorError("Operator or", kTooManyItems);
            break;
        }
        xListNode* match = FindInList(ListElement(n, l), united, l);
        if (match == nullptr) {
            AppendMember(united, ListElement(n, l), xAssignHeldElement, CountOf(n, l), l);
        } else if (IsBag(l)) {
            // A powerset match adds nothing. A bag match adds a's count to both the member and the
            // length.
            AsBagNode(match)->count += AsBagNode(n)->count;
            united->length += AsBagNode(n)->count;
        }
    }
    // Only a is released here. b was placed into result at the start.
    ReleaseIfTemporary(a, setSort);
    return result;
}

std::int32_t ListSetLength(void* set, const xSortDescriptor* setSort)
{
    // For a bag, this is the sum of the counts, not the number of nodes.
    const std::int32_t length = AsList(set)->length;
    ReleaseIfTemporary(set, setSort);
    return length;
}

void* TakeListSetMember(void* set, void* buffer, const xSortDescriptor* setSort)
{
    xListNode* first = AsList(set)->first;
    if (first == nullptr) {
        ReportOperatorError("Operator Take", "Empty Bag");
        return DeliverNoElement(set, buffer, setSort);
    }
    return DeliverListElement(set, first, buffer, setSort);
}

void* TakeNthListSetMember(void* set, std::int32_t n, void* buffer, const xSortDescriptor* setSort)
{
    const xListSortDescriptor* l = ListSortOf(setSort);
    xListNode* node = AsList(set)->first;
    // Walks past whole members while n lies beyond them.
    while (n > 0 && node != nullptr && n > CountOf(node, l)) {
        n -= CountOf(node, l);
        node = node->next;
    }
    // Any n <= 0 skips the loop and is reported here.
    if (n <= 0 || node == nullptr) {
        ReportOperatorError("Operator Take", "Index out of range");
        return DeliverNoElement(set, buffer, setSort);
    }
    return DeliverListElement(set, node, buffer, setSort);
}

// Equality of sets, bags and general arrays with many members: each member is compared with the few that may
// equal it, so the comparisons grow linearly with the members. Counted, not timed.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/host/host.h"
#include "runtime/values/value_ops.h"

namespace {

constexpr std::int32_t kMembers = 100000;

// Comparisons of the counted part of a member; its sort has its own equality, which the hash code of a
// member leaves out, so members are told apart by their key.
long long comparisons = 0;
int CountedEqual(void* a, void* b)
{
    ++comparisons;
    return *static_cast<std::int32_t*>(a) == *static_cast<std::int32_t*>(b);
}
const xSortOps countedOps = {nullptr, CountedEqual, nullptr, nullptr, nullptr};
const xSortDescriptor countedSort = {xPredefInteger, 0, sizeof(std::int32_t), &countedOps, "Counted", nullptr, nullptr};

struct Member {
    std::int32_t counted;
    std::int32_t key;
};
const xStructComponent memberComponents[] = {
    {&countedSort, "counted", offsetof(Member, counted), nullptr},
    {&xIntegerDescriptor, "key", offsetof(Member, key), nullptr},
};
const xStructDescriptor memberSort = {{xStruct, xSortDeepEqual, sizeof(Member), nullptr, "Member", nullptr, nullptr},
                                      memberComponents,
                                      2};

struct MemberNode {
    xListNode* next;
    std::int32_t count;  // a bag's; unused in a set
    Member element;
};
const xListSortDescriptor memberSetSort = {{xListPowerSet, xSortDeepEqual, sizeof(xListValue), nullptr, "Member_set",
                                            nullptr, nullptr},
                                           &memberSort.head,
                                           sizeof(MemberNode),
                                           offsetof(MemberNode, element)};
const xListSortDescriptor memberBagSort = {{xBag, xSortDeepEqual, sizeof(xListValue), nullptr, "Member_bag", nullptr,
                                            nullptr},
                                           &memberSort.head,
                                           sizeof(MemberNode),
                                           offsetof(MemberNode, element)};

struct MemberEntry {
    xGeneralArrayEntry* next;
    Member key;
    Member value;
};
struct MemberArray {
    xGeneralArrayValue head;
    Member defaultValue;
};
const xGeneralArrayDescriptor memberArraySort = {{xGeneralArray, xSortDeepEqual, sizeof(MemberArray), nullptr,
                                                  "Member_array", nullptr, nullptr},
                                                 &memberSort.head,
                                                 &memberSort.head,
                                                 sizeof(MemberEntry),
                                                 offsetof(MemberEntry, key),
                                                 offsetof(MemberEntry, value),
                                                 offsetof(MemberArray, defaultValue)};

// The members 0 .. n-1, in ascending or descending order: the order of the members does not matter.
std::vector<MemberNode> Nodes(bool descending)
{
    std::vector<MemberNode> nodes(kMembers);
    for (std::int32_t i = 0; i < kMembers; ++i) {
        const std::int32_t k = descending ? kMembers - 1 - i : i;
        nodes[i].next = i + 1 < kMembers ? reinterpret_cast<xListNode*>(&nodes[i + 1]) : nullptr;
        nodes[i].count = 1 + k % 3;
        nodes[i].element = {k, k};
    }
    return nodes;
}

xListValue ListOf(std::vector<MemberNode>& nodes)
{
    std::int32_t length = 0;
    for (const MemberNode& node : nodes)
        length += node.count;
    return xListValue{reinterpret_cast<xListNode*>(&nodes.front()), reinterpret_cast<xListNode*>(&nodes.back()), length,
                      1};
}

std::vector<MemberEntry> Entries(bool descending)
{
    std::vector<MemberEntry> entries(kMembers);
    for (std::int32_t i = 0; i < kMembers; ++i) {
        const std::int32_t k = descending ? kMembers - 1 - i : i;
        entries[i].next = i + 1 < kMembers ? reinterpret_cast<xGeneralArrayEntry*>(&entries[i + 1]) : nullptr;
        entries[i].key = {k, k};
        entries[i].value = {-k, -k};
    }
    return entries;
}

MemberArray ArrayOf(std::vector<MemberEntry>& entries)
{
    return MemberArray{{reinterpret_cast<xGeneralArrayEntry*>(&entries.front()),
                        reinterpret_cast<xGeneralArrayEntry*>(&entries.back()), 1},
                       {7, 7}};
}

// A few comparisons per member: its own, and those of the rare members whose hash codes agree.
constexpr long long kComparisonsPerMember = 4;

TEST(MemberEquality, SetsAndBagsAreComparedInComparisonsLinearInTheirMembers)
{
    for (const xListSortDescriptor* sort : {&memberSetSort, &memberBagSort}) {
        SCOPED_TRACE(sort->head.name);
        std::vector<MemberNode> ascending = Nodes(false);
        std::vector<MemberNode> descending = Nodes(true);
        xListValue a = ListOf(ascending);
        xListValue b = ListOf(descending);
        comparisons = 0;
        EXPECT_TRUE(IsValueEqualKeeping(&a, &b, &sort->head));
        EXPECT_LE(comparisons, kComparisonsPerMember * kMembers);
        descending.front().element.counted = -1;  // one member differs
        comparisons = 0;
        EXPECT_FALSE(IsValueEqualKeeping(&a, &b, &sort->head));
        EXPECT_LE(comparisons, kComparisonsPerMember * kMembers);
    }
}

TEST(MemberEquality, GeneralArraysAreComparedInComparisonsLinearInTheirEntries)
{
    std::vector<MemberEntry> ascending = Entries(false);
    std::vector<MemberEntry> descending = Entries(true);
    MemberArray a = ArrayOf(ascending);
    MemberArray b = ArrayOf(descending);
    comparisons = 0;
    EXPECT_TRUE(IsValueEqualKeeping(&a, &b, &memberArraySort.head));
    EXPECT_LE(comparisons, 2 * kComparisonsPerMember * kMembers);
    descending.back().value.counted = 1;  // the component of index 0 differs
    comparisons = 0;
    EXPECT_FALSE(IsValueEqualKeeping(&a, &b, &memberArraySort.head));
    EXPECT_LE(comparisons, 2 * kComparisonsPerMember * kMembers);
}

}  // namespace

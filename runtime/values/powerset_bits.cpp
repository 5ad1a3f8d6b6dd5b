// Bit-set powersets: membership by bit position, word-wise set algebra, members counted in bit order.
#include "runtime/values/powerset_bits.h"

#include <bitset>
#include <cstring>

#include "runtime/kernel/error_reports.h"

namespace {

// Syntype layers are skipped so that lowValue and cardinality come from the underlying powerset
// descriptor.
const xPowerSetDescriptor* BitSetSortOf(const xSortDescriptor* setSort)
{
    return DescriptorAs<xPowerSetDescriptor>(SkipSyntypeLayers(setSort));
}

std::int32_t WordCountOf(const xSortDescriptor* setSort)
{
    // Every whole-set operation walks this many words.
    return PowerSetWordCount(BitSetSortOf(setSort)->cardinality);
}

const xPowerSetWord* Words(const void* set) { return static_cast<const xPowerSetWord*>(set); }
xPowerSetWord* Words(void* set) { return static_cast<xPowerSetWord*>(set); }

// The member's bit position, or -1 outside the range; computed wide so that no member wraps into it.
std::int64_t BitPosition(std::int32_t member, const xPowerSetDescriptor* p)
{
    // The subtraction is done in 64 bits. For example, lowValue -5 and member 3 give bit 8, which
    // lands in word 0 under mask 1 << 8. A member below lowValue, or at or past cardinality, gives
    // -1.
    const std::int64_t bit = static_cast<std::int64_t>(member) - p->lowValue;
    return bit >= 0 && bit < p->cardinality ? bit : -1;
}

// The bit within its word. It pairs with bit / 32 as the word index used by every caller.
xPowerSetWord BitMask(std::int64_t bit) { return xPowerSetWord{1} << (bit % 32); }

void CopySet(const void* set, void* result, const xSortDescriptor* setSort)
{
    // memmove, not memcpy, because the header allows result to be the same storage as set.
    std::memmove(result, set, static_cast<std::size_t>(WordCountOf(setSort)) * sizeof(xPowerSetWord));
}

// The member for bit j of word w.
std::int32_t MemberAt(std::int32_t w, int j, const xPowerSetDescriptor* p)
{
    // For example, with lowValue 10, bit 3 of word 1 is member 10 + 32 + 3 = 45. It is computed in
    // 64 bits and then narrowed.
    return static_cast<std::int32_t>(p->lowValue + 32 * static_cast<std::int64_t>(w) + j);
}

// The n-th member (from 1) in bit order; false when the set has fewer.
bool FindNthMember(const void* set, std::int32_t n, const xSortDescriptor* setSort, std::int32_t* member)
{
    const xPowerSetDescriptor* p = BitSetSortOf(setSort);
    const std::int32_t words = PowerSetWordCount(p->cardinality);
    for (std::int32_t w = 0; w < words; ++w) {
        const xPowerSetWord word = Words(set)[w];
        for (int j = 0; j < 32; ++j) {
            // n is decremented once per set bit in ascending bit order, so the n-th set bit is
            // where it reaches 0. Bit order is member order, which makes n = 1 the smallest
            // member.
            if ((word & (xPowerSetWord{1} << j)) != 0 && --n == 0) {
                *member = MemberAt(w, j, p);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool IsPowerSetMember(std::int32_t member, const void* set, const xSortDescriptor* setSort)
{
    const std::int64_t bit = BitPosition(member, BitSetSortOf(setSort));
    // A member outside the range has bit -1 and is reported absent without touching the words.
    return bit >= 0 && (Words(set)[bit / 32] & BitMask(bit)) != 0;
}

void* InclPowerSet(std::int32_t member, const void* set, void* result, const xSortDescriptor* setSort)
{
    CopySet(set, result, setSort);
    // The bit operation then applies to the copy, so set is left unchanged unless it is result
    // itself.
    AddPowerSetMember(member, result, setSort);
    return result;
}

void* DelPowerSet(std::int32_t member, const void* set, void* result, const xSortDescriptor* setSort)
{
    CopySet(set, result, setSort);
    RemovePowerSetMember(member, result, setSort);
    return result;
}

void AddPowerSetMember(std::int32_t member, void* set, const xSortDescriptor* setSort)
{
    const std::int64_t bit = BitPosition(member, BitSetSortOf(setSort));
    // Out-of-range members are dropped silently, which keeps the bits past cardinality in the last
    // word clear.
    if (bit >= 0) Words(set)[bit / 32] |= BitMask(bit);
}

void RemovePowerSetMember(std::int32_t member, void* set, const xSortDescriptor* setSort)
{
    const std::int64_t bit = BitPosition(member, BitSetSortOf(setSort));
    if (bit >= 0) Words(set)[bit / 32] &= ~BitMask(bit);
}

bool IsPowerSetSubset(const void* a, const void* b, const xSortDescriptor* setSort)
{
    const std::int32_t words = WordCountOf(setSort);
    for (std::int32_t w = 0; w < words; ++w) {
        // Any bit in a but not in b fails the test. Two empty sets are subsets of each other.
        if ((Words(a)[w] & ~Words(b)[w]) != 0) return false;
    }
    return true;
}

bool IsPowerSetProperSubset(const void* a, const void* b, const xSortDescriptor* setSort)
{
    const std::size_t bytes = static_cast<std::size_t>(WordCountOf(setSort)) * sizeof(xPowerSetWord);
    // A subset whose words differ from b's has at least one member that a lacks. Identical sets
    // are therefore not proper.
    return IsPowerSetSubset(a, b, setSort) && std::memcmp(a, b, bytes) != 0;
}

void* IntersectPowerSets(const void* a, const void* b, void* result, const xSortDescriptor* setSort)
{
    const std::int32_t words = WordCountOf(setSort);
    // Word by word, so result may alias either operand.
    for (std::int32_t w = 0; w < words; ++w)
        Words(result)[w] = Words(a)[w] & Words(b)[w];
    return result;
}

void* UnitePowerSets(const void* a, const void* b, void* result, const xSortDescriptor* setSort)
{
    const std::int32_t words = WordCountOf(setSort);
    for (std::int32_t w = 0; w < words; ++w)
        Words(result)[w] = Words(a)[w] | Words(b)[w];
    return result;
}

std::int32_t PowerSetLength(const void* set, const xSortDescriptor* setSort)
{
    const std::int32_t words = WordCountOf(setSort);
    std::int32_t length = 0;
    for (std::int32_t w = 0; w < words; ++w)
        length += static_cast<std::int32_t>(std::bitset<32>(Words(set)[w]).count());
    return length;
}

std::int32_t TakePowerSetMember(const void* set, const xSortDescriptor* setSort)
{
    std::int32_t member = 0;
    // If the set is empty, member keeps its initial 0, which is returned after the report.
    if (!FindNthMember(set, 1, setSort, &member)) ReportOperatorError("Operator Take", "Empty powerset");
    return member;
}

std::int32_t TakeNthPowerSetMember(const void* set, std::int32_t n, const xSortDescriptor* setSort)
{
    std::int32_t member = 0;
    // An n <= 0 is reported without scanning. A larger n than the set holds fails in
    // FindNthMember. Both cases return 0.
    if (n <= 0 || !FindNthMember(set, n, setSort, &member)) ReportOperatorError("Operator Take", "Index out of range");
    return member;
}

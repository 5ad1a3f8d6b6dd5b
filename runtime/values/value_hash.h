// Hash codes of values that agree with their equality, and an index of values by hash code: members and
// indexes found without comparing against every one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/values/sort_descriptors.h"

// Equal values (IsValueEqualKeeping) have equal hash codes. Parts that equality compares in ways a hash
// cannot follow cheaply (a sort's own equal operation, Own data, the entries of general arrays) add
// nothing to the code, which keeps it consistent: such values only meet more candidates.
std::uint64_t HashValue(const void* value, const xSortDescriptor* d);

// Items (list nodes, array entries) under the hash codes of their values; several may share a code.
class xValueIndex {
public:
    xValueIndex() = default;
    xValueIndex(const xValueIndex&) = delete;
    xValueIndex& operator=(const xValueIndex&) = delete;
    ~xValueIndex();

    void Add(std::uint64_t hash, void* item);
    // The first item under the hash code for which matches(item) holds, or null.
    template <typename Matches>
    void* Find(std::uint64_t hash, Matches matches) const
    {
        if (capacity_ == 0) return nullptr;
        for (std::size_t i = SlotOf(hash); slots_[i].item != nullptr; i = (i + 1) & (capacity_ - 1)) {
            if (slots_[i].hash == hash && matches(slots_[i].item)) return slots_[i].item;
        }
        return nullptr;
    }

private:
    struct Slot {
        std::uint64_t hash;
        void* item;
    };
    std::size_t SlotOf(std::uint64_t hash) const;
    void Grow();

    Slot* slots_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t count_ = 0;
};

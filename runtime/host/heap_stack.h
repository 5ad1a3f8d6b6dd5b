// A growable stack on the heap, for walks over data whose depth has no bound (Own chains).
#pragma once

#include <cstddef>

#include "runtime/host/host.h"

// Trivially copyable items only; growth goes through the host allocator, which never answers null.
template <typename Item>
class HeapStack {
public:
    HeapStack() = default;
    HeapStack(const HeapStack&) = delete;
    HeapStack& operator=(const HeapStack&) = delete;
    // The template by name: for Item void* the block is a void**, which the plain overload would take for
    // the address of the block pointer.
    ~HeapStack() { FreeAndClear<Item>(items_); }

    bool IsEmpty() const { return count_ == 0; }
    std::size_t Count() const { return count_; }
    Item& operator[](std::size_t i) { return items_[i]; }
    Item& Top() { return items_[count_ - 1]; }
    Item Pop() { return items_[--count_]; }
    void Push(const Item& item)
    {
        if (count_ == capacity_) {
            capacity_ = capacity_ == 0 ? 32 : capacity_ * 2;
            items_ = static_cast<Item*>(Reallocate(items_, capacity_ * sizeof(Item)));
        }
        items_[count_++] = item;
    }

private:
    Item* items_ = nullptr;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
};

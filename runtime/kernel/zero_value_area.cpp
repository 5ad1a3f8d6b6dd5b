// Zero-filled value areas for answers that could not be read from a live instance.
#include "runtime/kernel/zero_value_area.h"

#include <cstddef>
#include <cstring>

#include "runtime/host/host.h"

xZeroAreas ZeroAreas = {};

namespace {

// The value follows the block's head, aligned as the allocation itself is.
constexpr std::size_t xZeroBlockHead =
    (sizeof(xZeroBlock) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);

unsigned char* ValueOf(xZeroBlock* block) { return reinterpret_cast<unsigned char*>(block) + xZeroBlockHead; }

// A wider block than any before; the older ones stay allocated for callers still reading them.
xZeroBlock* AddLargestBlock(std::int32_t size)
{
    auto* block = static_cast<xZeroBlock*>(AllocZeroed(xZeroBlockHead + static_cast<std::size_t>(size)));
    block->size = size;
    block->older = ZeroAreas.largest;
    ZeroAreas.largest = block;
    return block;
}

}  // namespace

void* ZeroValueArea(std::int32_t size)
{
    if (size <= static_cast<std::int32_t>(sizeof ZeroAreas.small)) {
        std::memset(ZeroAreas.small, 0, sizeof ZeroAreas.small);
        return ZeroAreas.small;
    }
    xZeroBlock* block = ZeroAreas.largest;
    if (block == nullptr || block->size < size) return ValueOf(AddLargestBlock(size));
    std::memset(ValueOf(block), 0, static_cast<std::size_t>(block->size));
    return ValueOf(block);
}

void ResetZeroAreas()
{
    while (ZeroAreas.largest != nullptr) {
        xZeroBlock* block = ZeroAreas.largest;
        ZeroAreas.largest = block->older;
        FreeAndClear(block);
    }
    std::memset(ZeroAreas.small, 0, sizeof ZeroAreas.small);
}

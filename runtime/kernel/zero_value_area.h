// Zero-filled value areas that failed remote reads and error expressions answer, so callers always read something.
#pragma once

#include <cstdint>

// Blocks handed out for values wider than the shared small area. Every block stays valid until the reset, since
// a caller may still be reading an earlier answer; only the largest one is handed out again.
struct xZeroBlock {
    xZeroBlock* older;
    std::int32_t size;
};

struct xZeroAreas {
    // Shared by every answer of up to 8 bytes; 8-aligned so that any scalar value can be read from it.
    alignas(8) unsigned char small[8];
    xZeroBlock* largest;
};

extern xZeroAreas ZeroAreas;

// A zero-filled area of at least size bytes, zeroed again on every call: the shared 8-byte area for sizes up to
// 8 (also for 0 and negative sizes), else the largest block kept when it is wide enough, else a new block.
// Never null.
void* ZeroValueArea(std::int32_t size);

// Frees every block; the small area is zeroed.
void ResetZeroAreas();

// Memory of the bus client: allocation that ends the program when memory runs out, and sized buffers.
#pragma once

#include <cstdint>

// A block of size bytes (not zero-filled); every request for 0 bytes yields the one
// shared empty block, which is never freed. Out of memory ends the program.
void* AllocOrExit(std::uint32_t size);
// The shared empty block and null count as no block; size 0 yields the shared empty block.
void* ReallocOrExit(void* block, std::uint32_t size);
void* AllocOrRealloc(void* block, std::uint32_t size);
// Frees a block unless it is null or the shared empty block.
void FreeBlock(void* block);
bool IsSharedEmptyBlock(const void* block);

struct xSizedBuffer {
    std::uint32_t size;  // usable bytes
    char* data;
};

// All bytes up to the size are zero when created or grown.
xSizedBuffer* NewSizedBuffer(std::uint32_t size);
xSizedBuffer* GrowSizedBuffer(xSizedBuffer* buffer, std::uint32_t size);
void FreeSizedBuffer(xSizedBuffer* buffer);

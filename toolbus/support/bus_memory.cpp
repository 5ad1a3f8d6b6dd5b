// Allocation of the bus client: out of memory ends the program, zero-byte requests share one block.
#include "toolbus/support/bus_memory.h"

#include "runtime/host/host.h"

#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Stands for every block of size 0; its one byte is never handed out as usable.
alignas(16) char sharedEmptyBlock[1];

[[noreturn]] void ExitOutOfMemory()
{
    // The program's path titles the report, as the client has no window to show it in.
    std::fprintf(stderr, "%s: Out of memory, exiting\n", program_invocation_name);
    RunExitFlushersOnce();
    std::fflush(nullptr);
    std::_Exit(-1);
}

}  // namespace

bool IsSharedEmptyBlock(const void* block) { return block == sharedEmptyBlock; }

void* AllocOrExit(std::uint32_t size)
{
    if (size == 0) return sharedEmptyBlock;
    void* block = std::malloc(size);
    if (block == nullptr) ExitOutOfMemory();
    return block;
}

void* ReallocOrExit(void* block, std::uint32_t size)
{
    if (IsSharedEmptyBlock(block)) block = nullptr;
    if (size == 0) {
        std::free(block);
        return sharedEmptyBlock;
    }
    void* moved = std::realloc(block, size);
    if (moved == nullptr) ExitOutOfMemory();
    return moved;
}

void* AllocOrRealloc(void* block, std::uint32_t size)
{
    return block != nullptr ? ReallocOrExit(block, size) : AllocOrExit(size);
}

void FreeBlock(void* block)
{
    if (!IsSharedEmptyBlock(block)) std::free(block);
}

xSizedBuffer* NewSizedBuffer(std::uint32_t size)
{
    auto* buffer = static_cast<xSizedBuffer*>(AllocOrExit(sizeof(xSizedBuffer)));
    buffer->size = size;
    buffer->data = static_cast<char*>(AllocOrExit(size));
    if (size > 0) std::memset(buffer->data, 0, size);
    return buffer;
}

xSizedBuffer* GrowSizedBuffer(xSizedBuffer* buffer, std::uint32_t size)
{
    buffer->data = static_cast<char*>(ReallocOrExit(buffer->data, size));
    if (size > buffer->size) std::memset(buffer->data + buffer->size, 0, size - buffer->size);
    buffer->size = size;
    return buffer;
}

void FreeSizedBuffer(xSizedBuffer* buffer)
{
    if (buffer == nullptr) return;
    FreeBlock(buffer->data);
    FreeBlock(buffer);
}

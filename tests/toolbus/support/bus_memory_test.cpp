// Allocation and sized buffers of the bus client.
#include "toolbus/support/bus_memory.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>

namespace {

// Every zero-byte allocation is expected to return the same shared block, and FreeBlock ignores
// it, so zero-sized buffers need no special case when freed.
TEST(BusMemory, ZeroBytesShareOneBlockThatIsNeverFreed)
{
    void* empty = AllocOrExit(0);
    EXPECT_TRUE(IsSharedEmptyBlock(empty));
    EXPECT_EQ(AllocOrExit(0), empty);
    FreeBlock(empty);  // must not reach the standard library
    FreeBlock(nullptr);

    // Growing the shared block hands back a real block; shrinking a real block to zero frees it
    // and returns the shared one.
    auto* grown = static_cast<char*>(ReallocOrExit(empty, 10));
    EXPECT_FALSE(IsSharedEmptyBlock(grown));
    std::memset(grown, 'x', 10);
    EXPECT_TRUE(IsSharedEmptyBlock(ReallocOrExit(grown, 0)));  // frees the block
    EXPECT_TRUE(IsSharedEmptyBlock(AllocOrRealloc(nullptr, 0)));
}

TEST(BusMemory, GrowingKeepsTheDataAndZeroesTheNewBytes)
{
    xSizedBuffer* buffer = NewSizedBuffer(4);
    ASSERT_EQ(buffer->size, 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(buffer->data[i], 0);
    std::memcpy(buffer->data, "abcd", 4);
    // Growth from 4 to 8 keeps "abcd", and the four new bytes read as zero.
    GrowSizedBuffer(buffer, 8);
    EXPECT_EQ(buffer->size, 8u);
    EXPECT_EQ(std::memcmp(buffer->data, "abcd\0\0\0\0", 8), 0);
    FreeSizedBuffer(buffer);
    FreeSizedBuffer(nullptr);

    // A zero-size buffer starts on the shared block, and growing it from there also zeroes the new
    // bytes.
    xSizedBuffer* empty = NewSizedBuffer(0);
    EXPECT_TRUE(IsSharedEmptyBlock(empty->data));
    GrowSizedBuffer(empty, 3);
    EXPECT_EQ(std::memcmp(empty->data, "\0\0\0", 3), 0);
    FreeSizedBuffer(empty);
}

void AllocateBeyondTheLimit()
{
    // 64u << 20 is 64 MiB of address space, so the request of 0xFFFFFFF0 bytes cannot be met; this
    // runs only in the death test's child.
    rlimit small{64u << 20, 64u << 20};
    setrlimit(RLIMIT_AS, &small);
    AllocOrExit(0xFFFFFFF0u);
}

TEST(BusMemoryDeathTest, OutOfMemoryEndsTheProgram)
{
    // Expects the failure to end the process with status 255 and the out-of-memory text on
    // standard error.
    EXPECT_EXIT(AllocateBeyondTheLimit(), ::testing::ExitedWithCode(255), "Out of memory, exiting");
}

}  // namespace

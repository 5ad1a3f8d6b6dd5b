// The slot of a small table that an address keys: the address mixed by one multiplication, so that records
// lying close together or at equal strides spread over the slots.
#pragma once

#include <cstddef>
#include <cstdint>

// The top `bits` bits of the mixed address: a slot of a table of 2^bits entries.
inline std::size_t AddressSlot(const void* address, int bits)
{
    const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
}

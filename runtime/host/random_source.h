// The one pseudo-random source of the simulator, shared by random values and the system's producers.
#pragma once

#include <cstdint>

// Largest draw: the sources of random values assume draws from 0 to 32767.
constexpr int xRandomMax = 32767;

// The standard library's minimal-standard generator (x := 48271 x mod 2^31 - 1, first x 1), kept as its one word
// so that a draw is inline: the producers draw in their transitions.
struct xRandomState {
    std::uint32_t x;
};

extern xRandomState xRandomSource;

constexpr std::uint32_t xRandomModulus = 0x7fffffff;

// The next draw, 0 to xRandomMax. The source is never seeded from outside, so every run of the
// simulator draws the same sequence.
inline int DrawRandom()
{
    // 2^31 is 1 modulo 2^31 - 1, so the product's high part adds to its low 31 bits; one subtraction then
    // leaves the remainder, without a division.
    const std::uint64_t product = std::uint64_t{48271} * xRandomSource.x;
    std::uint32_t x = static_cast<std::uint32_t>((product & xRandomModulus) + (product >> 31));
    if (x >= xRandomModulus) x -= xRandomModulus;
    xRandomSource.x = x;
    // The upper bits are the well-mixed ones of a linear congruential generator.
    return static_cast<int>((x >> 16) & xRandomMax);
}

// Back to the first draw of a run (tests start from a known sequence).
void ResetRandomSource();

// The simulator's pseudo-random source: the standard library's minimal-standard generator.
#include "runtime/random_source.h"

#include <random>

namespace {

// One generator for the program, default-seeded: a run is reproducible, and no other user of the C
// library's rand() can disturb the sequence.
struct xRandomState {
    std::minstd_rand generator;
};

xRandomState randomState;

}  // namespace

int DrawRandom()
{
    // minstd values lie below 2^31; the upper bits are the well-mixed ones of a linear congruential
    // generator.
    return static_cast<int>((randomState.generator() >> 16) & xRandomMax);
}

void ResetRandomSource() { randomState = xRandomState{}; }

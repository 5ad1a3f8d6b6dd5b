// The one pseudo-random source of the simulator, shared by random values and the system's producers.
#pragma once

// Largest draw: the sources of random values assume draws from 0 to 32767.
constexpr int xRandomMax = 32767;

// The next draw, 0 to xRandomMax. The source is never seeded from outside, so every run of the
// simulator draws the same sequence.
int DrawRandom();

// Back to the first draw of a run (tests start from a known sequence).
void ResetRandomSource();

// The simulator's pseudo-random source: its state and its reset.
#include "runtime/host/random_source.h"

// Default-seeded: a run is reproducible, and no other user of the C library's rand() can disturb the sequence.
xRandomState xRandomSource{1};

void ResetRandomSource() { xRandomSource = xRandomState{1}; }

// The run-time tests' sorts of every descriptor kind, linked into the monitor tests for component selection.
#include "runtime/sort_fixture.cpp"

// The coverage table's state: its file while one is written and the totals its percentages rest on.
#pragma once

#include <cstdio>

// The program-wide coverage state.
struct xCoverageState {
    std::FILE* file;        // the coverage output file while a table is written; the console is stdout
    long totalTransitions;  // of the whole tree, computed by the profile pass: the base of the percentages
    long totalSymbols;
};

// What the replay of one state file noticed: the lines that could not be applied.
#pragma once

#include <string>
#include <vector>

// What the replay of one state file noticed: its lines that could not be applied, by number.
struct xStateRestore {
    int failedLines;
    std::vector<int> failedLineNumbers;  // in the order they failed; a line fails once
    std::vector<std::string> lines;      // the file's lines, to name the failed ones
    std::vector<long> lineStarts;        // where each line starts in the file
};

// What the replay of one state file noticed: the lines that could not be applied.
#pragma once

#include <string>
#include <utility>
#include <vector>

// What the replay of one state file noticed: its lines that could not be applied, by number.
struct xStateRestore {
    int failedLines;                     // failures whose line is not known (outside a replay)
    std::vector<int> failedLineNumbers;  // in the order they failed; a line fails once
    std::vector<std::string> lines;      // the file's lines, to name the failed ones
    std::vector<long> lineStarts;        // where each line starts in the file
    // The line that last set a unit's restart symbol, and the record it set it in: a restart that proves
    // wrong only once the signal to consume is chosen is that line's fault.
    const void* restartSetIn;
    int restartLine;
    // The line that last chose each instance's signal to consume: an instance left ready with nothing to
    // consume is that line's fault.
    std::vector<std::pair<const void*, int>> signalEntryLines;
};

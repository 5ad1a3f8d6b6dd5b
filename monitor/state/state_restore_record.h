// What the replay of one state file noticed: the lines that could not be applied.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The line of the state file that last set a field of a kernel record, and the value the field had before.
struct xSetByLine {
    const std::int32_t* field;
    int line;
    std::int32_t before;
};

// The marks the writer puts before the port entries of an instance: "/**k*/" on the signal it was to consume,
// "/* k*/" on every other entry. Only those of the instance whose block is read last are kept.
struct xPortMarks {
    const void* instance;
    std::unordered_map<const void*, bool> chosen;  // port entry -> marked as the signal to consume
};

// What the replay of one state file noticed: its lines that could not be applied, by number. Nothing is kept per
// line of the file: a file of millions of short lines costs its text and no more.
struct xStateRestore {
    bool underWay;                       // a state file is replayed, and its last line has not run yet
    int failedLines;                     // failures whose line is not known (outside a replay)
    std::vector<int> failedLineNumbers;  // in the order they failed; a line fails once
    std::string text;                    // the file as read, to name the failed lines when it is done
    // The lines that last set a unit's restart symbol, its state and its in-transition flag: a value that proves
    // wrong only once the signal to consume is chosen is that line's fault.
    xSetByLine restart;
    xSetByLine state;
    xSetByLine inTransition;
    // The line that last chose each instance's signal to consume: an instance left ready with nothing to
    // consume is that line's fault.
    std::unordered_map<const void*, int> signalEntryLines;
    // The instances whose signal entry line failed: with nothing to consume they take no place in the ready queue,
    // and their "xSet ReadyQ" line is no fault of its own.
    std::unordered_set<const void*> unchosen;
    // Witnesses of the signal to consume besides the "xSet SignalEntry" line: the marks of the block, and the
    // PId texts the file's "xSet ReadyQ" lines name (read from the text when first asked for).
    xPortMarks portMarks;
    std::optional<std::unordered_set<std::string>> queuedPIds;
};

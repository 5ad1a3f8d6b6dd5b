// Parameter lists of MSC lines, cut to the length "ZYTMSCMAXPARAMLENGTH" allows with their brackets and quotes closed.
#pragma once

#include <cstdint>

#include "runtime/host/text_buffer.h"
#include "runtime/kernel/instances.h"

// A larger limit is taken as this one: no parameter text of a chart line needs more.
constexpr std::uint32_t kMaxParamLengthLimit = 1000000;

// How the environment variable's text reads: the limit, and whether the text was legal.
struct xParamLengthSetting {
    std::uint32_t length;
    bool legal;
};
// The decimal integer at the start of the text (leading blanks and a sign allowed, 0 without digits),
// clamped to kMaxParamLengthLimit. A negative value, or 0 from a text that does not begin with '0', is
// illegal and gives 0.
xParamLengthSetting ParseMaxParamLength(const char* text);

// Appends "(" values ")" of the record's signal or timer to the MSC line, or nothing when it has no
// parameters. The limit is read from the environment at the first list of the run.
void MCATSignalParams(xSignalRecord* record);

// Closes again, after the text kept from position start on (kept characters, followed by the dots), the
// brackets and quotes opened in it; innermost first.
void CloseOpenedBrackets(xTextBuffer line, std::uint32_t start, std::uint32_t kept);

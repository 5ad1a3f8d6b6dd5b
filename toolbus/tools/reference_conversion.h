// The directory conversion of diagram references between the directory they name and the one the tools show.
#pragma once

#include <string>
#include <string_view>

// At the monitor's first entry: "ZYTGRCONVFROMDIR" (set, not empty) and "ZYTGRCONVTODIR" (set) become the pair.
void ReadGrConversion();
// With set: the texts replace the pair, an empty from-directory removes it ("Removed conversion\n").
// Always shows the pair afterwards, or "No conversion\n".
void SetGrConversion(int set, std::string from, std::string to);
// Direction 0: the first occurrence of the from-directory becomes the to-directory (towards the tools);
// direction 1 the other way round. Unchanged without a pair or without an occurrence.
std::string ConvertReferencePath(int direction, std::string_view text);

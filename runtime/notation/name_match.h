// Comparing a typed name with a name of the symbol table: letter case ignored, abbreviation word by word.
#pragma once

#include <cstdint>

enum class xNameMatch : std::int32_t {
    None = 0,          // the text does not name it
    Abbreviation = 1,  // the text abbreviates the name
    Full = 2,          // the text is the name, letter case ignored
};

// Compares the typed text with a name. Letters are folded only from "A".."Z"; each "-" or "_"
// typed jumps past the next "-" or "_" of the name, so "N-T" abbreviates "Next-Transition".
// A blank in the text ends it, and a name continuing with a blank still matches in full.
// An empty text abbreviates every non-empty name. A null text reads as empty; a null name
// matches nothing.
xNameMatch MatchName(const char* text, const char* name);

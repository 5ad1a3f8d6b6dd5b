// Diagram references ("#ZYTREF(...)"): the parser, the symbols of a unit, the search from a reference to its symbol.
#pragma once

#include "monitor/lookup/diagram_reference_links.h"
#include "runtime/kernel/symbols.h"

#include <cstdint>
#include <string>

// A reference path or kind holds at most 255 characters.
constexpr int kReferencePathSize = 256;

// What a reference names. Page, position, column and anything after the line play no part in matching.
struct ParsedReference {
    char path[kReferencePathSize];  // the diagram or text file; empty for a bare symbol number
    std::int32_t symbol;            // the symbol number; the line number for a TEXT reference
    std::int32_t line;              // 0 when not given
};

// 1 when the text is a reference (bare number, SDL, TEXT or Y3 form); 0 after "Illegal ZYT reference: %s\n"
// and one line naming the cause. An empty or null text gives 0 without a message.
int ParseSymbolReference(const char* text, ParsedReference* parsed);

// The symbols of a unit (process, process type, service, service type, procedure, operator): its reference
// function, its highest symbol number and its coverage counters. Other nodes have none (null, -1, null).
struct xUnitSymbols {
    xReferenceFunction referenceFunction;
    std::int32_t highestSymbol;
    std::int32_t* symbolCounters;
};
xUnitSymbols UnitSymbolsOf(xSymbolNode* node);

// The reference text of symbol n of a unit and, through type, its xSymbolType; "" and 36 when the unit
// has no such symbol (or no reference function).
const char* UnitSymbolReference(xSymbolNode* unit, std::int32_t symbolNumber, int* type = nullptr);

// Searches node and the tree below it, depth first, for the first unit with a symbol whose reference has
// the symbol number, the line (unless line is 0) and the path (unless path is empty). Further matches in
// the same unit are noted with "\nNOTE! Found another symbol (%s) matching the ZYT reference\n". 1 with
// the unit and the symbol number when found.
int FindSymbolByReference(xSymbolNode* node, const char* path, std::int32_t symbol, std::int32_t line,
                          xSymbolNode** unit, std::int32_t* symbolNumber);

// The whole road from the command line to a symbol: reads a reference after the prompt "ZYT reference : "
// ("[" abandons), parses it and finds its symbol from SymbolTableRoot. text (kTokenTextSize characters)
// receives the reference as typed; a "-" ending it is left in the input for the next prompt. A symbol
// found only without the line number is taken with a note. 0 after a message when nothing was found.
int ReadSymbolReference(char* text, xSymbolNode** unit, std::int32_t* symbolNumber);

// The index checks that both forms of the String generator share: SubString ranges and the index rule of
// Extract! and Modify!.
#pragma once

#include <cstdint>

constexpr const char* xSubStringOperator = "Operator SubString";
constexpr const char* xSelectOperator = "Extract/Modify of string sort";

// The report message for SubString (s, start, len) on a string of length components, or null when the
// range is good (len 0 included: the empty result).
const char* SubStringFailure(std::int32_t length, std::int32_t start, std::int32_t len);

// The 1-based index to use in a non-empty string: i itself, or 1 after a report.
std::int32_t CheckStringIndex(std::int32_t i, std::int32_t length);

// Operators of Integer, Natural and Real that can meet a bad operand: they report and answer 0.
#pragma once

#include <cstdint>

// Real division; b = 0 reports "Real division with 0".
double DivideReal(double a, double b);
// Real to Integer, truncated toward zero; NaN and values outside the Integer range report "Integer overflow.".
std::int32_t Fix(double x);
// Integer division truncated toward zero; b = 0 and the one quotient outside the Integer range report.
std::int32_t DivideInteger(std::int32_t a, std::int32_t b);
// Remainder with the sign of a.
std::int32_t RemInteger(std::int32_t a, std::int32_t b);
// Always from 0 to abs(b) - 1.
std::int32_t ModInteger(std::int32_t a, std::int32_t b);

// The sort RandomControl: a reference to a random-number seed, and operators drawing from distributions.
#pragma once

#include <cstdint>

#include "runtime/values/sort_descriptors.h"

// A value of the sort: the seed record it refers to, or null while no seed exists.
using xRandomControl = std::uint32_t*;

// Kind xUserdef with the write and read entries below; scope and sort node are set when the system's
// symbol table is built.
extern xSortDescriptor xRandomControlDescriptor;

// Every operator but DefineSeed and MakeOddSeed prints its name at trace event 41. A refused argument
// (including a missing seed record) is reported as an operator error, and the operator returns 0 (false)
// without drawing. Arguments that are not finite numbers are refused.

// In (0, 1); advances the seed. A zero seed would stay zero for ever, so it is replaced by DefineSeed's
// default first.
double Random(xRandomControl seed);
double Erlang(double mean, std::int32_t k, xRandomControl seed);
double HyperExp2(double a, double b, double p, xRandomControl seed);
double NegExp(double mean, xRandomControl seed);
double Uniform(double low, double high, xRandomControl seed);
bool Draw(double p, xRandomControl seed);
// Integer results are clamped to the Integer range.
std::int32_t Geometric(double p, xRandomControl seed);
std::int32_t Poisson(double mean, xRandomControl seed);
std::int32_t RandInt(std::int32_t low, std::int32_t high, xRandomControl seed);
// A new seed record for seed number n (odd, 1..32767); an illegal n is reported and gets the default seed.
xRandomControl DefineSeed(std::int32_t n);
// An odd seed number from 3 to 32767.
std::int32_t MakeOddSeed(xRandomControl seed);

// The write and read entries of the descriptor; value points at an xRandomControl.
const char* WriteRandomControl(void* value);
int ReadRandomControl(void* value);

// RandomControl: seed arithmetic, the distribution operators, their refusals and the sort's write and read.
#include "system/support/random_control.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/error_reports.h"
#include "runtime/kernel/kernel_traps.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/value_reader.h"
#include "runtime/notation/value_writer.h"
#include "system/support/system_state.h"

namespace {

constexpr std::uint32_t kSeedMultiplier = 65539;
constexpr std::uint32_t kDefaultSeed = 65537;
constexpr double kSeedRange = 4294967296.0;
constexpr std::int32_t kLargestSeedNumber = 32767;
constexpr std::int32_t kSmallSeedLimit = 8192;

// The writer's buffer starts with room for the longest Integer text.
constexpr std::uint32_t kSeedTextSize = 14;

void TraceCall(const char* name)
{
    if (AreEventsTrapped() && xSystem.IsTraceEventOn(xOperatorCallTraceEvent)) PrintFormatted("      %s\n", name);
}

void Report(const char* name, const char* message)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s in sort RandomControl", name);
    ReportOperatorError(text, message);
}

// Also the answer to a missing seed record: the operator cannot draw without one.
template <typename Result>
Result Refuse(const char* name)
{
    Report(name, "Illegal parameter");
    return Result{};
}

bool AreFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Truncation toward zero; values beyond the Integer range (and NaN) have no Integer, so they are clamped.
std::int32_t ClampToInteger(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(xLargestInteger)) return xLargestInteger;
    if (value <= -static_cast<double>(xLargestInteger) - 1.0) return -xLargestInteger - 1;
    return static_cast<std::int32_t>(value);
}

double NextValue(std::uint32_t& seed)
{
    // The multiplier is odd, so only a zero seed can ever yield zero, and it would keep yielding it.
    if (seed == 0) seed = kDefaultSeed;
    seed *= kSeedMultiplier;
    return seed / kSeedRange;
}

// Seed records are never freed nor copied: no assign, equal or free entry.
const xSortOps kRandomControlOps{nullptr, nullptr, nullptr, WriteRandomControl, ReadRandomControl};

}  // namespace

xSortDescriptor xRandomControlDescriptor = {
    xUserdef, 0,       static_cast<std::int32_t>(sizeof(xRandomControl)), &kRandomControlOps, "RandomControl",
    nullptr,  nullptr,
};

double Random(xRandomControl seed)
{
    TraceCall("Random");
    if (seed == nullptr) return Refuse<double>("Random");
    return NextValue(*seed);
}

double Erlang(double mean, std::int32_t k, xRandomControl seed)
{
    TraceCall("Erlang");
    if (seed == nullptr || !AreFinite({mean}) || mean <= 0 || k < 1) return Refuse<double>("Erlang");
    double product = 1.0;
    for (std::int32_t i = 0; i < k; ++i)
        product *= Random(seed);
    return -mean * std::log(product) / k;
}

double HyperExp2(double a, double b, double p, xRandomControl seed)
{
    TraceCall("HyperExp2");
    if (seed == nullptr || !AreFinite({a, b, p}) || a <= 0 || b <= 0 || p < 0 || p > 1)
        return Refuse<double>("HyperExp2");
    const double e = -std::log(Random(seed));
    const double r = Random(seed);
    return p > r ? a * e : b * e;
}

double NegExp(double mean, xRandomControl seed)
{
    TraceCall("NegExp");
    if (seed == nullptr || !AreFinite({mean}) || mean <= 0) return Refuse<double>("NegExp");
    return -mean * std::log(Random(seed));
}

double Uniform(double low, double high, xRandomControl seed)
{
    TraceCall("Uniform");
    if (seed == nullptr || !AreFinite({low, high}) || high < low) return Refuse<double>("Uniform");
    return low + Random(seed) * (high - low);
}

bool Draw(double p, xRandomControl seed)
{
    TraceCall("Draw");
    if (seed == nullptr || !AreFinite({p}) || p < 0 || p > 1) return Refuse<bool>("Draw");
    return Random(seed) < p;
}

std::int32_t Geometric(double p, xRandomControl seed)
{
    TraceCall("Geometric");
    if (seed == nullptr || !AreFinite({p}) || p < 0 || p >= 1) return Refuse<std::int32_t>("Geometric");
    if (p == 0) {
        Random(seed);
        return 0;
    }
    return ClampToInteger(std::log(Random(seed)) / std::log(p));
}

std::int32_t Poisson(double mean, xRandomControl seed)
{
    TraceCall("Poisson");
    if (seed == nullptr || !AreFinite({mean}) || mean < 0) return Refuse<std::int32_t>("Poisson");
    double term = std::exp(-mean);
    double sum = term;
    std::int32_t count = 0;
    const double r = Random(seed);
    while (sum < r) {
        // The count cannot go beyond the Integer range; reaching it means the sum no longer grows usefully.
        if (count == xLargestInteger) {
            Report("Poisson", "Function run out of significant digits");
            return count;
        }
        ++count;
        term = term * mean / count;
        if (sum + term == sum) {
            Report("Poisson", "Function run out of significant digits");
            return count;
        }
        sum += term;
    }
    return count;
}

std::int32_t RandInt(std::int32_t low, std::int32_t high, xRandomControl seed)
{
    TraceCall("RandInt");
    if (seed == nullptr || low > high) return Refuse<std::int32_t>("RandInt");
    const double x = Random(seed);
    return ClampToInteger(low * (1 - x) + high * x + x);
}

xRandomControl DefineSeed(std::int32_t n)
{
    auto* seed = static_cast<xRandomControl>(AllocZeroed(sizeof(std::uint32_t)));
    if (n >= 1 && n <= kLargestSeedNumber && n % 2 != 0) {
        *seed = static_cast<std::uint32_t>(n) * kDefaultSeed;
        if (n < kSmallSeedLimit) *seed += kSmallSeedLimit;
    } else {
        Report("DefineSeed", "Illegal Seed value");
        *seed = kDefaultSeed;
    }
    return seed;
}

std::int32_t MakeOddSeed(xRandomControl seed) { return 2 * RandInt(1, 16383, seed) + 1; }

const char* WriteRandomControl(void* value)
{
    const xRandomControl seed = value == nullptr ? nullptr : *static_cast<xRandomControl*>(value);
    if (seed == nullptr) return "0";
    if (xSystem.randomControlText == nullptr) xSystem.randomControlText = NewTextBuffer(kSeedTextSize);
    ClearTextBuffer(xSystem.randomControlText);
    // The seed is shown as the Integer with the same bits, in the Integer output mode, so it reads back.
    WriteValue(xSystem.randomControlText, seed, &xIntegerDescriptor);
    return TextBufferText(xSystem.randomControlText);
}

int ReadRandomControl(void* value)
{
    if (value == nullptr) return 0;
    auto* cell = static_cast<xRandomControl*>(value);
    const bool made = *cell == nullptr;
    if (made) *cell = static_cast<xRandomControl>(AllocZeroed(sizeof(std::uint32_t)));
    // The seed is read as the Integer with the same bits.
    if (ReadValue(*cell, &xIntegerDescriptor) != 0) return 1;
    // A record made for a read that failed is nobody's: no free entry would ever release it.
    if (made) FreeAndClear(*cell);
    return 0;
}

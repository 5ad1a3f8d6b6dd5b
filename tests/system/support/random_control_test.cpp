// RandomControl: seed arithmetic, the operators' refusals and reports, and the sort's write and read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include "runtime/host/command_input.h"
#include "runtime/host/host.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_traps.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/terminal_fixture.h"
#include "system/support/random_control.h"
#include "system/support/system_state.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();

class RandomControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetKernelGlobals();
        ResetKernelTraps();
        ResetSystemState();
        SetConsoleStream(console_.stream());
        ClearErrorFlag();
    }
    void TearDown() override
    {
        ResetOutputSink();
        ResetSystemState();
        ResetKernelGlobals();
    }

    // The console since the last call; the error flag cleared so that the next report prints.
    std::string TakeConsole()
    {
        FlushConsole();
        std::string text = console_.Text().substr(consumed_);
        consumed_ += text.size();
        ClearErrorFlag();
        return text;
    }

    static std::string ReportOf(const std::string& operatorName, const std::string& message)
    {
        return "\nError in SDL Operator:\n  " + operatorName + " in sort RandomControl\n  " + message + "\n";
    }

    // The seed that the next draw turns into the largest one, 2^32 - 1: the draw closest to 1.
    static std::uint32_t SeedBeforeLargestDraw()
    {
        std::uint32_t inverse = 65539;
        for (int i = 0; i < 5; ++i)
            inverse *= 2 - 65539u * inverse;
        return 0xFFFFFFFFu * inverse;
    }

    std::uint32_t seed_ = 1;
    MemoryStream console_;
    std::size_t consumed_ = 0;
};

TEST_F(RandomControlTest, RandomAfterSeedOne)
{
    EXPECT_EQ(Random(&seed_), 65539 / 4294967296.0);
    EXPECT_EQ(seed_, 65539u);
    EXPECT_EQ(TakeConsole(), "");
}

TEST_F(RandomControlTest, DefineSeedValuesAndIllegalSeeds)
{
    const struct {
        std::int32_t n;
        std::uint32_t seed;
        bool illegal;
    } cases[] = {
        {1, 73729, false},
        {8191, 8191u * 65537u + 8192u, false},
        {8193, 8193u * 65537u, false},
        {32767, 32767u * 65537u, false},
        {2, 65537, true},
        {0, 65537, true},
        {40000, 65537, true},
        {-1, 65537, true},
        {32769, 65537, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        xRandomControl seed = DefineSeed(c.n);
        EXPECT_EQ(*seed, c.seed);
        EXPECT_EQ(TakeConsole().find(ReportOf("DefineSeed", "Illegal Seed value")) != std::string::npos, c.illegal);
        FreeAndClear(seed);
    }
}

TEST_F(RandomControlTest, UniformOverAnEmptyRangeIsRefused)
{
    EXPECT_EQ(Uniform(3, 3, &seed_), 3.0);
    EXPECT_EQ(TakeConsole(), "");
    const std::uint32_t before = seed_;
    EXPECT_EQ(Uniform(4, 3, &seed_), 0.0);
    EXPECT_EQ(seed_, before) << "nothing is drawn";
    const std::string report = TakeConsole();
    EXPECT_EQ(report.rfind("\n*************************** ERROR **************************", 0), 0u);
    EXPECT_NE(report.find(ReportOf("Uniform", "Illegal parameter")), std::string::npos);
}

// Arguments that are not finite numbers, and missing seed records, are refused by every operator: no
// draw, a report naming the operator, the neutral result.
TEST_F(RandomControlTest, NonFiniteArgumentsAndMissingSeedsAreRefused)
{
    const struct {
        const char* name;
        std::function<double(xRandomControl)> call;
    } cases[] = {
        {"Erlang", [](xRandomControl s) { return Erlang(kNaN, 2, s); }},
        {"Erlang", [](xRandomControl s) { return Erlang(kInfinity, 2, s); }},
        {"HyperExp2", [](xRandomControl s) { return HyperExp2(1, 1, kNaN, s); }},
        {"NegExp", [](xRandomControl s) { return NegExp(kNaN, s); }},
        {"Uniform", [](xRandomControl s) { return Uniform(-kInfinity, 1, s); }},
        {"Uniform", [](xRandomControl s) { return Uniform(0, kNaN, s); }},
        {"Draw", [](xRandomControl s) { return Draw(kNaN, s) ? 1.0 : 0.0; }},
        {"Geometric", [](xRandomControl s) { return Geometric(kNaN, s); }},
        {"Poisson", [](xRandomControl s) { return Poisson(kNaN, s); }},
        {"Poisson", [](xRandomControl s) { return Poisson(kInfinity, s); }},
        {"Random", [](xRandomControl) { return Random(nullptr); }},
        {"NegExp", [](xRandomControl) { return NegExp(1, nullptr); }},
        {"RandInt", [](xRandomControl) { return RandInt(1, 2, nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t before = seed_;
        EXPECT_EQ(c.call(&seed_), 0.0);
        EXPECT_EQ(seed_, before);
        EXPECT_NE(TakeConsole().find(ReportOf(c.name, "Illegal parameter")), std::string::npos);
    }
}

TEST_F(RandomControlTest, ZeroSeedIsReplacedBeforeItCanStick)
{
    seed_ = 0;
    const double first = Random(&seed_);
    EXPECT_GT(first, 0.0);
    EXPECT_NE(seed_, 0u);
    seed_ = 0;
    EXPECT_TRUE(std::isfinite(NegExp(1, &seed_)));
    seed_ = 0;
    EXPECT_GE(Geometric(0.5, &seed_), 0);
    EXPECT_EQ(TakeConsole(), "");
}

TEST_F(RandomControlTest, IntegerResultsAreClampedToTheIntegerRange)
{
    seed_ = SeedBeforeLargestDraw();
    EXPECT_EQ(RandInt(kMaxInt, kMaxInt, &seed_), kMaxInt);
    seed_ = SeedBeforeLargestDraw();
    EXPECT_EQ(RandInt(kMinInt, kMaxInt, &seed_), kMaxInt);
    // Truncation toward zero is kept for negative ranges: a draw near 1 lifts -3..-1 to 0.
    seed_ = SeedBeforeLargestDraw();
    EXPECT_EQ(RandInt(-3, -1, &seed_), 0);
    // ln(r) / ln(p) for p just below 1 lies far beyond the Integer range.
    seed_ = 1;
    EXPECT_EQ(Geometric(1 - 1e-15, &seed_), kMaxInt);
    EXPECT_EQ(TakeConsole(), "");
}

TEST_F(RandomControlTest, PoissonEndsAndReportsLostPrecision)
{
    EXPECT_EQ(Poisson(0, &seed_), 0);
    EXPECT_EQ(TakeConsole(), "");
    // e^-mean is 0 for a large mean: the sum can never reach the draw.
    EXPECT_EQ(Poisson(1e9, &seed_), 1);
    EXPECT_NE(TakeConsole().find(ReportOf("Poisson", "Function run out of significant digits")), std::string::npos);
}

TEST_F(RandomControlTest, EdgeValuesOfTheOperators)
{
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(Draw(0, &seed_));
        EXPECT_TRUE(Draw(1, &seed_));
        EXPECT_EQ(RandInt(5, 5, &seed_), 5);
    }
    const std::uint32_t before = seed_;
    EXPECT_EQ(Geometric(0, &seed_), 0);
    EXPECT_NE(seed_, before) << "Geometric(0) still draws";
    const std::int32_t odd = MakeOddSeed(&seed_);
    EXPECT_EQ(odd % 2, 1);
    EXPECT_GE(odd, 3);
    EXPECT_LE(odd, 32767);
    EXPECT_EQ(TakeConsole(), "");
}

TEST_F(RandomControlTest, CallsAreTracedAtTheOperatorEvent)
{
    xSystem.IsTraceEventOn = [](int event) { return event == xOperatorCallTraceEvent; };
    Erlang(1, 2, &seed_);
    xRandomControl defined = DefineSeed(1);
    FreeAndClear(defined);
    EXPECT_EQ(TakeConsole(), "      Erlang\n      Random\n      Random\n");
}

// With the events bit clear, as the monitor leaves it when nothing is traced, the operators ask nothing.
TEST_F(RandomControlTest, CallsAreNotTracedWithTheEventsBitClear)
{
    xSystem.IsTraceEventOn = [](int) { return true; };
    ClearTraps(xTrapEvents);
    Erlang(1, 2, &seed_);
    EXPECT_EQ(TakeConsole(), "");
}

// The seed is written as the Integer with its bits, in the Integer output mode, and read back from that
// text; reading into a value without seed record creates one.
TEST_F(RandomControlTest, WriteAndReadOfTheSort)
{
    InitMonitorSettings();
    xRandomControl value = nullptr;
    EXPECT_STREQ(WriteRandomControl(&value), "0");
    value = DefineSeed(1);
    EXPECT_STREQ(WriteRandomControl(&value), "73729");
    *value = 0xFFFFFFEFu;
    struct Mode {
        const char* output;
        const char* input;
        const char* text;
    } const modes[] = {{"%d", "%d", "-17"}, {"%#x", "%i", "0xffffffef"}, {"%#o", "%i", "037777777757"}};
    for (const Mode& mode : modes) {
        std::snprintf(MonitorSettings.notation.integerOutputFormat, kIntegerFormatSize, "%s", mode.output);
        std::snprintf(MonitorSettings.notation.integerInputFormat, kIntegerFormatSize, "%s", mode.input);
        const std::string written = WriteRandomControl(&value);
        EXPECT_EQ(written, mode.text);
        xRandomControl back = nullptr;
        BeginTextInput(written.c_str());
        EXPECT_EQ(ReadRandomControl(&back), 1) << written;
        EndTextInput();
        ASSERT_NE(back, nullptr) << written;
        EXPECT_EQ(*back, *value) << written;
        FreeAndClear(back);
    }
    InitMonitorSettings();
    FreeAndClear(value);
    // A read that fails leaves no seed record behind.
    BeginTextInput("x");
    EXPECT_EQ(ReadRandomControl(&value), 0);
    EndTextInput();
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(TakeConsole(), "Illegal Integer value\n");
}

}  // namespace

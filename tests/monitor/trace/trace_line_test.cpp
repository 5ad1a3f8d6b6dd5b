// Trace lines: the pieces reach the sink as one text with their own bytes; a line opened inside another keeps its text.
#include "trace_fixture.h"

#include <climits>
#include <cstdint>
#include <string_view>

#include "monitor/trace/trace_line.h"
#include "monitor/trace/trace_texts.h"

namespace {

using trace_test::TracedQuorvexTest;

using TraceLineTest = TracedQuorvexTest;

TEST_F(TraceLineTest, PiecesArePrintedAsOneTextWithTheirOwnBytes)
{
    TakeConsole();
    xTraceLine line;
    line.Append("*   SET on timer ").AppendSymbolName(&xQuorvex.requestWrite.head);
    line.Append(" at ").AppendTime(MakeTime(1000, 0)).Append(' ').AppendPId(Producer(1)->Self).Append('\n');
    // An empty view adds nothing (a count of 0 must not make the buffer measure the text itself) and a
    // null text reads as the formatted print writes it.
    line.Append(std::string_view("ignored", 0)).Append(static_cast<const char*>(nullptr)).Print();
    EXPECT_EQ(TakeConsole(), "*   SET on timer requestWrite at 1000.0000 Producer:1\n(null)");
    line.Append("again\n").Print();
    EXPECT_EQ(TakeConsole(), "again\n");
}

TEST_F(TraceLineTest, NumbersAreWrittenInFullWithTheirSign)
{
    const struct {
        std::int64_t number;
        const char* expected;
    } cases[] = {
        {0, "0"}, {7, "7"}, {-7, "-7"}, {2147483647, "2147483647"}, {INT64_MIN, "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        TakeConsole();
        xTraceLine line;
        line.AppendNumber(c.number).Print();
        EXPECT_EQ(TakeConsole(), c.expected);
    }
}

TEST_F(TraceLineTest, ALineOpenedWhileAnotherIsOpenDoesNotShareItsBuffer)
{
    TakeConsole();
    xTraceLine outer;
    outer.Append("outer ");
    {
        xTraceLine inner;
        inner.Append("inner\n").Print();
    }
    outer.Append("line\n").Print();
    EXPECT_EQ(TakeConsole(), "inner\nouter line\n");
    // The buffer given back is used again, empty.
    xTraceLine next;
    next.Append("next\n").Print();
    EXPECT_EQ(TakeConsole(), "next\n");
}

TEST_F(TraceLineTest, StatusBlockIsTheSameAddedToALineOrPrintedAlone)
{
    RunThrough(0);
    TakeConsole();
    PrintInstanceStatus(Producer(1), "# ");
    const std::string alone = TakeConsole();
    xTraceLine line;
    line.Append("head\n");
    AppendInstanceStatus(line, Producer(1), "# ");
    line.Print();
    EXPECT_EQ(TakeConsole(), "head\n" + alone);
    EXPECT_EQ(alone.rfind("# PId    : Producer:1\n# State  : ", 0), 0u) << alone;
}

// The trace's own status block (its heads made once, with the trace's prefix) reads as the block written
// with that prefix, whatever the instance shows: the start state, an input and its sender, a stale sender,
// a continuous signal, a state left in the middle of a transition.
TEST_F(TraceLineTest, TheTracesStatusBlockReadsAsTheBlockWithTheTracePrefix)
{
    RunThrough(999);
    xProcessInstance* io = Io();
    xSignalRecord* request = AllocateSignal(&xQuorvex.requestWrite, io->Self, Producer(2)->Self);
    const xPId stale = {Producer(3)->Self.globalNode, nullptr};
    xSignalRecord continuous = {};
    continuous.signalNode = &xContSignalNode;
    continuous.priority = 7;
    const struct {
        const char* title;
        xSignalRecord* signal;
        std::int32_t inTransition;
    } cases[] = {
        {"no input", nullptr, 0},
        {"input and sender", request, 0},
        {"in the middle of a transition", request, 1},
        {"continuous signal", &continuous, 0},
    };
    for (const auto& c : cases) {
        io->signalToConsume = c.signal;
        io->InTransition = c.inTransition;
        TakeConsole();
        PrintInstanceStatus(io, "*      ");
        const std::string general = TakeConsole();
        xTraceLine line;
        AppendTraceInstanceStatus(line, io);
        line.Print();
        EXPECT_EQ(TakeConsole(), general) << c.title;
    }
    // A sender whose PId names no instance.
    request->sender = stale;
    io->signalToConsume = request;
    PrintInstanceStatus(io, "*      ");
    const std::string general = TakeConsole();
    xTraceLine line;
    AppendTraceInstanceStatus(line, io);
    line.Print();
    EXPECT_EQ(TakeConsole(), general);
    // An instance in its start transition shows no input.
    xTraceLine start;
    AppendTraceInstanceStatus(start, Producer(1));
    start.Print();
    const std::string traced = TakeConsole();
    PrintInstanceStatus(Producer(1), "*      ");
    EXPECT_EQ(TakeConsole(), traced);
    io->signalToConsume = nullptr;
    io->InTransition = 0;
    FreeSignal(&request);
}

}  // namespace

// Signal logs on the real Quorvex: unit and instance filters, entries and parameters, the commands and their refusals.
#include "trace_fixture.h"

#include "monitor/commands/log_commands.h"
#include "monitor/commands/signal_log_commands.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/signal_log.h"
#include "runtime/kernel/create_stop.h"
#include "runtime/kernel/signal_routing.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>

#include "support/file_text.h"

namespace {

// Each test runs in a fresh temporary directory, so log files named without a directory, such as
// root.log, are created there and read back by Log; the console is captured and compared by the
// tests.
class SignalLogTest : public trace_test::TracedQuorvexTest {
protected:
    void SetUp() override
    {
        TracedQuorvexTest::SetUp();
        // Level 0 keeps trace lines out of the console, so after a run it holds only what the log
        // commands print; FilterCase checks that it stays empty.
        xMonitor.trace.defaults.traceLevel = 0;
        InstallSignalLog();
        char pattern[] = "/tmp/signal-log-test-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so pattern must be a writable array; its result is
        // copied into directory_ before pattern goes out of scope.
        directory_ = mkdtemp(pattern);
        // With a null buffer and size 0, getcwd allocates the buffer with malloc; TearDown hands
        // it back with std::free.
        oldDirectory_ = getcwd(nullptr, 0);
        EXPECT_EQ(chdir(directory_.c_str()), 0);
        // Discards what setup printed, so the first Run answers only its own command's output.
        TakeConsole();
    }

    void TearDown() override
    {
        // The signal logs and the command input are reset while the temporary directory is still
        // current; the input is reset before input_ is closed, so the reader never holds a closed
        // stream.
        ResetSignalLogs();
        ResetCommandInput();
        if (input_ != nullptr) std::fclose(input_);
        // MonitorOutputsCarryTheEntryTimeAndTheirComputedPath sets inMonitor to 1; it is cleared
        // here with the other state the tests change.
        StepState().inMonitor = 0;
        LogCommandLinks = {};
        EXPECT_EQ(chdir(oldDirectory_), 0);
        std::free(oldDirectory_);
        // Runs only after chdir back, so the process is not left inside the removed directory;
        // every log file written by the test goes with it.
        std::system(("rm -rf " + directory_).c_str());
        TracedQuorvexTest::TearDown();
    }

    // Runs the command on the typed arguments; answers what it printed.
    std::string Run(xCommandHandler handler, const std::string& typed)
    {
        // The previous command's input is reset before its stream is closed, as in TearDown.
        ResetCommandInput();
        if (input_ != nullptr) std::fclose(input_);
        input_ = StreamWith(typed);
        SetCommandInputStream(input_);
        // The handler reads its arguments from the stream just set, not from its parameters; a
        // trailing newline ends the typed line.
        handler(nullptr, "");
        // Answers everything printed since the previous TakeConsole, including echoed unit lines
        // and refusals.
        return TakeConsole();
    }

    std::string Log(const std::string& name)
    {
        // Flushing every output stream puts buffered entries into the file, so a log can be read
        // while it is still open.
        std::fflush(nullptr);
        return FileText(directory_ + "/" + name);
    }

    std::string directory_;
    // Owned by the fixture: set by getcwd in SetUp and freed in TearDown.
    char* oldDirectory_ = nullptr;
    // The stream handed to the command input by the last Run; closed by the next Run or by
    // TearDown.
    std::FILE* input_ = nullptr;
};

// The first two seconds of simulated time after 1000: two producers write, one consumer reads.
constexpr const char* kWalk1 = "1000.0000 walkingTime from Producer:1 to Producer:1\n";
// Each entry is the time with four decimals, the signal, sender and receiver, and a Parameter(s)
// line only for signals that carry parameters.
constexpr const char* kCool1 = "1000.0000 coolTimes from Consumer:1 to Consumer:1\n";
constexpr const char* kWrite1 = "1000.0000 requestWrite from Producer:1 to Io:1\nParameter(s) : 1, 0, Producer:1\n";
constexpr const char* kRead1 = "1000.0000 requestRead from Consumer:1 to Io:1\nParameter(s) : 1, Consumer:1\n";
constexpr const char* kWrote1 = "1000.0000 producerXWroteItemY from Io:1 to env:1\nParameter(s) : 1, 0\n";
constexpr const char* kApproveW1 = "1000.0000 approveWrite from Io:1 to Producer:1\n";
constexpr const char* kReadItem1 = "1000.0000 consumerXReadItemY from Io:1 to env:1\nParameter(s) : 1, 0\n";
constexpr const char* kApproveR1 = "1000.0000 approveRead from Io:1 to Consumer:1\nParameter(s) : 0\n";
constexpr const char* kWalk2 = "1001.0000 walkingTime from Producer2:1 to Producer2:1\n";
constexpr const char* kWrite2 = "1001.0000 requestWrite from Producer2:1 to Io:1\nParameter(s) : 2, 59, Producer2:1\n";
constexpr const char* kWrote2 = "1001.0000 producerXWroteItemY from Io:1 to env:1\nParameter(s) : 2, 59\n";
constexpr const char* kApproveW2 = "1001.0000 approveWrite from Io:1 to Producer2:1\n";

// typed is the unit part of the command, header the first line written to the file, and entries
// the lines that must follow it, in that order.
struct FilterCase {
    const char* typed;
    const char* header;
    std::vector<const char*> entries;
};

TEST_F(SignalLogTest, EachFilterGetsTheOutputsThatPassIt)
{
    // Io keeps the 9 entries with Io:1 as sender or receiver and drops the three walkingTime and
    // coolTimes timers, which go from an instance to itself; the root filter keeps all 12.
    const std::map<std::string, FilterCase> cases = {
        {"root.log",
         {"-",
          "Signal log for system Quorvex with unit System SymbolTableRoot on file root.log\n",
          {kWalk1, kCool1, kWrite1, kRead1, kWrote1, kApproveW1, kReadItem1, kApproveR1, kWalk2, kWrite2, kWrote2,
           kApproveW2}}},
        {"io.log",
         {"Io",
          "Signal log for system Quorvex with unit Process Io on file io.log\n",
          {kWrite1, kRead1, kWrote1, kApproveW1, kReadItem1, kApproveR1, kWrite2, kWrote2, kApproveW2}}},
        // Signals inside the block and those entering or leaving it.
        {"block.log",
         {"block Producers",
          "Signal log for system Quorvex with unit Block Producers on file block.log\n",
          {kWalk1, kWrite1, kApproveW1, kWalk2, kWrite2, kApproveW2}}},
        // Both directions of the channel, only where it lies between the two ends.
        {"channel.log",
         {"channel ProducerDongle",
          "Signal log for system Quorvex with unit Channel ProducerDongle on file channel.log\n",
          {kWrite1, kApproveW1, kWrite2, kApproveW2}}},
        {"route.log",
         {"signalroute LineOut",
          "Signal log for system Quorvex with unit Signalroute LineOut on file route.log\n",
          {kWrote1, kReadItem1, kWrote2}}},
        // A process and its instance follow each other without a blank.
        {"instance.log",
         {"Producer2:1",
          "Signal log for system Quorvex with unit Process Producer2PId Producer2:1 on file instance.log\n",
          {kWalk2, kWrite2, kApproveW2}}},
        {"same-instance.log",
         {"Producer2 : 1",
          "Signal log for system Quorvex with unit Process Producer2PId Producer2:1 on file same-instance.log\n",
          {kWalk2, kWrite2, kApproveW2}}},
    };
    // find rather than equality, because the command echoes the unit it found before this line.
    for (const auto& [file, filter] : cases)
        EXPECT_NE(Run(CmdSignalLog, std::string(filter.typed) + " " + file + "\n").find("New signal log was defined\n"),
                  std::string::npos)
            << filter.typed;
    // Runs the system through simulated time 1001, producing the entries at 1000.0000 and
    // 1001.0000.
    RunThrough(1001);
    CloseSignalLogs();
    EXPECT_EQ(TakeConsole(), "");
    // Closing the logs must print nothing, so every file was written and closed without error.
    for (const auto& [file, filter] : cases) {
        std::string expected = filter.header;
        for (const char* entry : filter.entries)
            expected += entry;
        EXPECT_EQ(Log(file), expected) << filter.typed;
    }
}

TEST_F(SignalLogTest, TheCommandEchoesTheFilterAndListsLogsByNumber)
{
    // A channel echoes one line; an instance echoes its process and its PId on separate lines; a
    // log on stdout also prints its header on the console.
    EXPECT_EQ(Run(CmdSignalLog, "channel ConsumerDongle a.log\n"),
              "Channel ConsumerDongle\nNew signal log was defined\n");
    EXPECT_EQ(Run(CmdSignalLog, "Consumer3:1 b.log\n"),
              "Process Consumer3\nPId Consumer3:1\nNew signal log was defined\n");
    EXPECT_EQ(Run(CmdSignalLog, "- stdout\n"),
              "System SymbolTableRoot\nSignal log for system Quorvex with unit System SymbolTableRoot on file stdout\n"
              "New signal log was defined\n");
    // Logs are numbered from 1 in the order they were defined; the instance log lists two unit
    // lines.
    EXPECT_EQ(Run(CmdListSignalLog, "\n"),
              "\n1\nUnit name : Channel ConsumerDongle\nFile name : a.log\n"
              "\n2\nUnit name : Process Consumer3\nUnit name : PId Consumer3:1\nFile name : b.log\n"
              "\n3\nUnit name : System SymbolTableRoot\nFile name : stdout\n");
    EXPECT_EQ(Run(CmdCloseSignalLog, "2\n"), "Signal log was closed\n");
    // After log 2 closed, the stdout log moved up to number 2, so 3 is now beyond the last entry.
    EXPECT_EQ(Run(CmdCloseSignalLog, "3\n"), "Entry number too large\n");
    EXPECT_EQ(Run(CmdListSignalLog, "\n"),
              "\n1\nUnit name : Channel ConsumerDongle\nFile name : a.log\n"
              "\n2\nUnit name : System SymbolTableRoot\nFile name : stdout\n");
    // Closing the console's log leaves standard output open.
    EXPECT_EQ(Run(CmdCloseSignalLog, "2\n"), "Signal log was closed\n");
    // F_GETFD answers -1 only for a descriptor that is not open.
    EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
    EXPECT_EQ(Run(CmdCloseSignalLog, "\n"), "Signal log was closed\n");  // the only one: no question
    EXPECT_EQ(Run(CmdListSignalLog, "\n"), "No signal log defined\n");
    // With no logs, the close command refuses before it uses the number.
    EXPECT_EQ(Run(CmdCloseSignalLog, "1\n"), "No signal log defined\n");
}

TEST_F(SignalLogTest, RefusalsDefineNoLog)
{
    const struct {
        const char* typed;
        const char* printed;
    } cases[] = {
        {"Nowhere x.log\n", "Name was not found: Nowhere\n"},
        {"Producer:7 x.log\n", "Instance with specified number is not active\n"},
        {"Io x/y/z.log\n", "Process Io\nFile x/y/z.log could not be created\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(CmdSignalLog, c.typed), c.printed) << c.typed;
        // An empty list head shows the refused command linked no log.
        EXPECT_EQ(xMonitor.signalLogs.first, nullptr) << c.typed;
    }
}

// Outputs the monitor makes carry the time at which it stopped, and have no path until the log asks for one.
TEST_F(SignalLogTest, MonitorOutputsCarryTheEntryTimeAndTheirComputedPath)
{
    Run(CmdSignalLog, "channel ProducerDongle dongle.log\n");
    Run(CmdSignalLog, "channel ConsumerDongle other.log\n");
    // With inMonitor set, the entry carries entryNow: 42 s plus 500000000 ns prints as 42.5000.
    StepState().inMonitor = 1;
    StepState().entryNow = MakeTime(42, 500000000);
    xSignalRecord* signal = AllocateSignal(&xQuorvex.approveWrite, Producer(1)->Self, Io()->Self);
    // The signal goes from Io:1 to Producer:1, which lies on ProducerDongle only, so other.log
    // gets just its header.
    LogSignalOutput(signal, 1, nullptr, -1);
    FreeSignal(&signal);
    EXPECT_EQ(Log("dongle.log"),
              "Signal log for system Quorvex with unit Channel ProducerDongle on file dongle.log\n"
              "42.5000 approveWrite from Io:1 to Producer:1\n");
    EXPECT_EQ(Log("other.log"), "Signal log for system Quorvex with unit Channel ConsumerDongle on file other.log\n");
}

TEST_F(SignalLogTest, LostSignalsAndNullEndsAreNotLogged)
{
    Run(CmdSignalLog, "- all.log\n");
    xSignalRecord* signal = AllocateSignal(&xQuorvex.approveWrite, Producer(1)->Self, Io()->Self);
    // Values 0 and -1 in the second argument write no entry; LogSignalOutput writes an entry for
    // 1.
    for (int lost : {0, -1})
        LogSignalOutput(signal, lost, nullptr, -1);
    // A null sender is also left out of the log, even with the value that logs otherwise.
    signal->sender = xNullPId;
    LogSignalOutput(signal, 1, nullptr, -1);
    FreeSignal(&signal);
    EXPECT_EQ(Log("all.log"), "Signal log for system Quorvex with unit System SymbolTableRoot on file all.log\n");
}

// The filter holds the instance record: once the instance stops and the record serves a new instance of the
// process, the log follows the new one.
TEST_F(SignalLogTest, AnInstanceFilterFollowsItsRecord)
{
    Run(CmdSignalLog, "Producer2:1 p2.log\n");
    xProcessInstance* record = Producer(2);
    // Stopping the instance and creating a new one of the same process reuses the record, as the
    // assertion checks.
    StopProcessInstance(record);
    xSignalRecord* startup = AllocateSignal(&xQuorvex.producer[1].group.startup, xNullPId, xNullPId);
    CreateProcessInstance(startup, &xQuorvex.producer[1].group.process, 1);
    ASSERT_EQ(Producer(2), record);
    xSignalRecord* signal = AllocateSignal(&xQuorvex.approveWrite, record->Self, Io()->Self);
    LogSignalOutput(signal, 1, nullptr, -1);
    FreeSignal(&signal);
    // The header still names Producer2:1 from when the log was defined, while the entry names the
    // new instance Producer2:2; the time shows 0.0000 because this test never runs the system.
    EXPECT_EQ(Log("p2.log"),
              "Signal log for system Quorvex with unit Process Producer2PId Producer2:1 on file p2.log\n"
              "0.0000 approveWrite from Io:1 to Producer2:2\n");
}

TEST_F(SignalLogTest, FailedWritesAreReportedWhenTheLogCloses)
{
    // Writes to /dev/full fail for lack of space, so both logs fail when their buffered entries
    // are written out.
    Run(CmdSignalLog, "Io /dev/full\n");
    Run(CmdSignalLog, "Io /dev/full\n");
    RunThrough(1000);
    // Closing by number reports the write failure and still removes the log.
    EXPECT_EQ(Run(CmdCloseSignalLog, "1\n"), "Error closing signal log file\nSignal log was closed\n");
    // The remaining log is closed by CloseMonitorLogs, which reports the same failure in its own
    // wording and leaves no log defined.
    CloseMonitorLogs();
    EXPECT_EQ(TakeConsole(), "Error closing SignalLog file\n");
    EXPECT_EQ(xMonitor.signalLogs.first, nullptr);
}

}  // namespace

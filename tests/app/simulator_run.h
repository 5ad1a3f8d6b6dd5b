// The simulator program run as a child in a scratch directory: on a pseudo-terminal, or with its output to a file
// or a pipe, typed into, signalled and waited for.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace app_test {

// Waits (polling) until the condition holds; false when it still does not after the time.
template <typename Condition>
bool Eventually(int timeoutMs, Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Where the simulator's standard input and output are.
enum class xConsole {
    Terminal,  // both on one pseudo-terminal (no echo, no line-end translation), its controlling terminal
    File,      // input from a pipe kept open, output to "console.txt" in the scratch directory
    Pipe,      // input from a pipe kept open, output into a pipe that the test reads and may close
};

// How the child ended: by an exit code, or by a signal.
struct xEnd {
    bool bySignal;
    int number;  // the exit code or the signal
};

// What the child runs with besides its console.
struct xChildSettings {
    long fileSizeLimit = 0;      // bytes; positive: the largest file it may write, as a shell's "ulimit -f" sets it
    long addressSpaceLimit = 0;  // bytes; positive: the most memory it may take, as "ulimit -v" sets it
    bool ordinaryUser = false;   // tests run as root: the child runs as "nobody", who owns the scratch directory
    int fileModeMask = -1;       // the child's umask; -1: the test's own
};

class SimulatorRun {
public:
    // Starts "quorvex-sim -nozyt" in a new scratch directory; a positive fileSizeLimit (bytes) is the largest file
    // it may write, as a shell's "ulimit -f" sets it.
    explicit SimulatorRun(xConsole console, long fileSizeLimit = 0);
    SimulatorRun(xConsole console, const xChildSettings& settings);
    ~SimulatorRun();
    SimulatorRun(const SimulatorRun&) = delete;
    SimulatorRun& operator=(const SimulatorRun&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // The path of a file in the scratch directory, the simulator's working directory.
    std::string PathOf(const std::string& name) const { return directory_ + "/" + name; }
    // Gives a file or directory that the test made in the scratch directory to the child's user, as if that user
    // had made it (nothing to do when the child runs as the test's user).
    void GiveToChild(const std::string& name) const;
    void Type(const std::string& text);
    // Waits until the output read so far holds the text `count` times (terminal and pipe); false after the time.
    bool WaitForOutput(const std::string& text, int timeoutMs, int count = 1);
    // What the simulator printed: read so far (terminal and pipe), or the console file.
    std::string Output();
    // Closes the test's end of an output pipe: the simulator's next write meets a closed pipe.
    void CloseOutputPipe();
    // Ends the simulator's standard input: the input pipe is closed, or the terminal itself (a hang-up).
    void CloseInput();
    void Signal(int signal);
    // The end of the child within the time, else nullopt.
    std::optional<xEnd> WaitForEnd(int timeoutMs);
    // A file in the scratch directory, as the simulator left it.
    std::string FileText(const std::string& name) const;
    long FileSize(const std::string& name) const;

private:
    void ReadAvailable(int timeoutMs);

    xConsole console_;
    std::string directory_;
    bool otherUser_ = false;  // the child runs as "nobody"
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string text_;
    std::optional<xEnd> end_;
};

}  // namespace app_test

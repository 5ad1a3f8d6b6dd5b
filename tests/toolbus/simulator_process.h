// The simulator executable run as a child process for end-to-end tests: its arguments, environment, input and output.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testbus {

class SimulatorProcess {
public:
    // Starts the simulator with the arguments; each environment entry is set (an empty value unsets it).
    // Standard input stays open until CloseInput, so the simulator waits rather than meeting its end. On a
    // terminal (a pseudo-terminal that echoes nothing), a line typed while it runs interrupts the run.
    SimulatorProcess(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                     bool onTerminal = false);
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Its state as the scheduler shows it ('R' runnable, 'S' asleep in a wait ...); 0 once it has ended.
    char SchedulerState() const;
    // The times its main thread gave up the processor to wait, one for each sleep; -1 once it has ended.
    long VoluntarySwitches() const;
    // Its current working directory; empty once it has ended.
    std::string WorkingDirectory() const;
    void Type(const std::string& line);
    void CloseInput();
    // Waits until the standard output holds the text; all output so far.
    bool WaitForOutput(const std::string& text, int timeoutMs);
    // Waits until the output past its first `from` characters holds the text: an answer to what was typed when
    // the output had that length, not an earlier one.
    bool WaitForOutputAfter(std::size_t from, const std::string& text, int timeoutMs);
    std::string Output();
    // The exit status once the simulator has ended within the time, else nullopt.
    std::optional<int> WaitForExit(int timeoutMs);

private:
    void ReadAvailable(int timeoutMs);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string text_;
    std::optional<int> status_;
};

// The simulator built with these tests.
std::string SimulatorPath();

}  // namespace testbus

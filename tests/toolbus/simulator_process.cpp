// The simulator executable run as a child process for end-to-end tests.
#include "toolbus/simulator_process.h"

#include "support/fresh_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace testbus {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The far end of the pseudo-terminal becomes the child's controlling terminal, standard input and output, with
// the program's output passed through unchanged and typed text not echoed.
void UseTerminal(const char* name)
{
    ::setsid();
    const int terminal = ::open(name, O_RDWR);
    if (terminal < 0) ::_exit(126);
    ::ioctl(terminal, TIOCSCTTY, 0);
    termios modes = {};
    ::tcgetattr(terminal, &modes);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(terminal, TCSANOW, &modes);
    ::dup2(terminal, 0);
    ::dup2(terminal, 1);
    ::close(terminal);
}

// This process's environment with the given variables set, or taken out where the value is empty.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> variables;
    for (char** at = environ; *at != nullptr; ++at) {
        const std::string variable = *at;
        if (changes.count(variable.substr(0, variable.find('='))) == 0) variables.push_back(variable);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty()) variables.push_back(name + "=" + value);
    return variables;
}

// The null-terminated list of the words, as execve takes it; valid while the words are.
std::vector<char*> PointersTo(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (auto& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::string SimulatorPath()
{
    if (const char* path = std::getenv("QUORVEX_SIMULATOR")) return path;
    return QUORVEX_SIMULATOR_PATH;
}

SimulatorProcess::SimulatorProcess(const std::vector<std::string>& arguments,
                                   const std::map<std::string, std::string>& environment, bool onTerminal)
{
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    int master = -1;
    if (onTerminal) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    } else if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
        return;
    }
    const std::string terminalName = master >= 0 ? ::ptsname(master) : "";
    const std::string path = SimulatorPath();
    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The child of a process with threads (the broker's, the tools') may only make system calls until it
    // executes the program: a thread that held the allocator's lock at the fork leaves it locked in the child.
    // So its arguments and environment are made here.
    std::vector<char*> argv = PointersTo(words);
    std::vector<std::string> variables = EnvironmentWith(environment);
    std::vector<char*> envp = PointersTo(variables);
    pid_ = ::fork();
    if (pid_ == 0) {
        RestoreFreshSignals();
        if (onTerminal) {
            UseTerminal(terminalName.c_str());
        } else {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
        }
        ::execve(path.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    if (onTerminal) {
        input_ = output_ = master;
        return;
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
}

SimulatorProcess::~SimulatorProcess()
{
    CloseInput();
    if (pid_ > 0 && !status_ && !WaitForExit(2000)) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
}

char SimulatorProcess::SchedulerState() const
{
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string line;
    if (pid_ <= 0 || !std::getline(stat, line)) return 0;
    const std::size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() ? line[name + 2] : 0;
}

long SimulatorProcess::VoluntarySwitches() const
{
    const std::string task = std::to_string(pid_);
    std::ifstream status("/proc/" + task + "/task/" + task + "/status");
    const std::string field = "voluntary_ctxt_switches:";
    std::string line;
    while (pid_ > 0 && std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + field.size(), nullptr, 10);
    return -1;
}

std::string SimulatorProcess::WorkingDirectory() const
{
    char path[4096];
    const ssize_t n = ::readlink(("/proc/" + std::to_string(pid_) + "/cwd").c_str(), path, sizeof path);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

void SimulatorProcess::Type(const std::string& line)
{
    if (input_ < 0) return;
    [[maybe_unused]] ssize_t n = ::write(input_, line.data(), line.size());
}

void SimulatorProcess::CloseInput()
{
    if (input_ >= 0) ::close(input_);
    // A terminal closed is its output gone too: the simulator sees a hang-up.
    if (output_ == input_) output_ = -1;
    input_ = -1;
}

void SimulatorProcess::ReadAvailable(int timeoutMs)
{
    if (output_ < 0) return;
    pollfd p{output_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return;
    char chunk[4096];
    const ssize_t n = ::read(output_, chunk, sizeof chunk);
    if (n > 0) {
        text_.append(chunk, static_cast<std::size_t>(n));
    } else {
        // The end of a pipe, or of a terminal whose far end all have closed.
        if (input_ == output_) input_ = -1;
        ::close(output_);
        output_ = -1;
    }
}

bool SimulatorProcess::WaitForOutput(const std::string& text, int timeoutMs)
{
    return WaitForOutputAfter(0, text, timeoutMs);
}

bool SimulatorProcess::WaitForOutputAfter(std::size_t from, const std::string& text, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (text_.size() < from || text_.find(text, from) == std::string::npos) {
        if (output_ < 0 || MillisecondsLeft(end) == 0) return false;
        ReadAvailable(MillisecondsLeft(end));
    }
    return true;
}

std::string SimulatorProcess::Output()
{
    while (output_ >= 0) {
        pollfd p{output_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) break;
        ReadAvailable(0);
    }
    return text_;
}

std::optional<int> SimulatorProcess::WaitForExit(int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!status_ && pid_ > 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (MillisecondsLeft(end) == 0) break;
        ReadAvailable(10);  // keeps the pipe drained so the simulator never blocks on its output
        if (output_ < 0) ::usleep(10000);
    }
    return status_;
}

}  // namespace testbus

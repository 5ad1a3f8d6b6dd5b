// A connected simulator at its prompt, its processor time taken from outside while it waits.
#include "idle_prompt.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Far beyond any start-up and any end in order: only reached when something is broken.
constexpr auto kPatience = std::chrono::seconds(20);
// The prompt is printed before the first wait: what the start-up left to do is over after this.
constexpr useconds_t kSettleMicroseconds = 300000;

bool ConsoleShowsPrompt(const char* directory)
{
    std::ifstream console(std::string(directory) + "/console.txt");
    const std::string text{std::istreambuf_iterator<char>(console), std::istreambuf_iterator<char>()};
    return text.find("Command : ") != std::string::npos;
}

// Still running (not ended, nor reaped already).
bool Running(pid_t child) { return waitpid(child, nullptr, WNOHANG) == 0; }

bool WaitForPrompt(pid_t child, const char* directory)
{
    const auto end = Clock::now() + kPatience;
    while (!ConsoleShowsPrompt(directory)) {
        if (!Running(child) || Clock::now() >= end) return false;
        usleep(20000);
    }
    return true;
}

bool ReadProcessorTime(clockid_t clock, double* nanoseconds)
{
    timespec now{};
    if (clock_gettime(clock, &now) != 0) return false;
    *nanoseconds = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
    return true;
}

// Processor time over the wall time, in ms per second; false when the child ended meanwhile.
bool MeasureWhileIdle(pid_t child, double seconds, double* msPerSecond)
{
    clockid_t clock{};
    if (clock_getcpuclockid(child, &clock) != 0) return false;
    usleep(kSettleMicroseconds);
    double before = 0;
    double after = 0;
    const auto start = Clock::now();
    if (!ReadProcessorTime(clock, &before)) return false;
    usleep(static_cast<useconds_t>(seconds * 1e6));
    if (!ReadProcessorTime(clock, &after)) return false;
    const double wall = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    *msPerSecond = (after - before) / wall * 1000.0;
    return true;
}

// The end of its input ends the simulator in order, its goodbye to the broker included; one that stays is killed.
void EndChild(pid_t child, int keyboard)
{
    close(keyboard);
    const auto end = Clock::now() + kPatience;
    while (Running(child)) {
        if (Clock::now() >= end) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return;
        }
        usleep(10000);
    }
}

}  // namespace

bool MeasureIdlePrompt(xBenchCase benchCase, const char* directory, std::uint16_t brokerPort, double seconds,
                       double* msPerSecond)
{
    int keyboard[2];
    if (pipe(keyboard) != 0) return false;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(keyboard[0]);
        close(keyboard[1]);
        return false;
    }
    if (child == 0) {
        dup2(keyboard[0], 0);
        close(keyboard[0]);
        close(keyboard[1]);
        WaitAtPrompt(benchCase, directory, brokerPort);
    }
    close(keyboard[0]);
    const bool measured = WaitForPrompt(child, directory) && MeasureWhileIdle(child, seconds, msPerSecond);
    EndChild(child, keyboard[1]);
    return measured;
}

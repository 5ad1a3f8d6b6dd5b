// The simulator program run as a child in a scratch directory: on a pseudo-terminal, or with its output to a file
// or a pipe, typed into, signalled and waited for.
#include "app/simulator_run.h"

#include "support/file_text.h"
#include "support/fresh_signals.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace app_test {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero once the deadline has passed, so callers can use it both as a poll timeout and
// as the sign to give up.
int MillisecondsLeft(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

std::string SimulatorPath()
{
    // The environment variable, when set, takes the place of the path fixed at build time.
    if (const char* path = std::getenv("QUORVEX_SIMULATOR")) return path;
    return QUORVEX_SIMULATOR_PATH;
}

// The user and group "nobody": an ordinary user, whom file permissions bind.
constexpr uid_t kNobody = 65534;

// The child starts with the signals as a fresh program gets them, and leaves no core file.
void SetLimit(int resource, long limit)
{
    // A limit of zero or less leaves the inherited limit as it was; otherwise the soft and hard
    // limits are both set, so the child cannot raise them again.
    if (limit <= 0) return;
    const rlimit size = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    setrlimit(resource, &size);
}

void PrepareChild(const std::string& directory, const xChildSettings& settings, bool otherUser)
{
    // Limits and signal dispositions are set while still privileged; setgroups and setgid come
    // before setuid, because once the user is nobody the groups can no longer be changed.
    SetLimit(RLIMIT_FSIZE, settings.fileSizeLimit);
    SetLimit(RLIMIT_AS, settings.addressSpaceLimit);
    RestoreFreshSignals();
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (settings.fileModeMask >= 0) umask(static_cast<mode_t>(settings.fileModeMask));
    // Exit status 126 marks a failure to prepare the child, apart from 127 for a failed exec.
    if (otherUser && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
    // The directory change comes after the user change, so it works for nobody only because the
    // constructor handed the scratch directory to nobody first.
    if (chdir(directory.c_str()) != 0) _exit(126);
}

// The far end of the pseudo-terminal becomes the child's controlling terminal and its standard streams, with the
// program's output passed through unchanged and typed text not echoed.
void UseTerminal(const char* name)
{
    // A new session drops any inherited controlling terminal, which TIOCSCTTY needs before it can
    // make this one controlling.
    setsid();
    const int terminal = open(name, O_RDWR);
    if (terminal < 0) _exit(126);
    ioctl(terminal, TIOCSCTTY, 0);
    termios modes = {};
    tcgetattr(terminal, &modes);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Without OPOST cleared the terminal would turn each "\n" into "\r\n" in what the test reads.
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(terminal, TCSANOW, &modes);
    for (int fd : {0, 1, 2})
        dup2(terminal, fd);
    close(terminal);
}

}  // namespace

SimulatorRun::SimulatorRun(xConsole console, long fileSizeLimit) : SimulatorRun(console, xChildSettings{fileSizeLimit})
{}

SimulatorRun::SimulatorRun(xConsole console, const xChildSettings& settings) : console_(console)
{
    char pattern[] = "/tmp/simulator-run-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    directory_ = pattern;
    otherUser_ = settings.ordinaryUser && geteuid() == 0;
    // Changing the owner only runs as root, so that nobody can enter and write the scratch
    // directory.
    if (otherUser_ && chown(pattern, kNobody, kNobody) != 0) return;
    const std::string path = SimulatorPath();
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    int master = -1;
    if (console == xConsole::Terminal) {
        // Every descriptor is close-on-exec, so the program keeps only the ones it receives
        // through dup2 as 0, 1 and 2.
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    } else if (pipe2(in, O_CLOEXEC) != 0 || (console == xConsole::Pipe && pipe2(out, O_CLOEXEC) != 0)) {
        return;
    }
    // The slave's name is taken before the fork, so the child only has to open it.
    const std::string terminalName = master >= 0 ? ptsname(master) : "";
    pid_ = fork();
    if (pid_ == 0) {
        PrepareChild(directory_, settings, otherUser_);
        if (console == xConsole::Terminal) {
            UseTerminal(terminalName.c_str());
        } else {
            dup2(in[0], 0);
            if (console == xConsole::Pipe)
                dup2(out[1], 1);
            else
                dup2(open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            dup2(open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        }
        execl(path.c_str(), path.c_str(), "-nozyt", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (console == xConsole::Terminal) {
        // One descriptor serves both directions, which is why the close and read paths check
        // whether input_ equals output_.
        input_ = output_ = master;
        return;
    }
    // The parent closes its copies of the child's ends; otherwise the child would never see end of
    // input, nor the parent end of output.
    close(in[0]);
    input_ = in[1];
    if (console == xConsole::Pipe) {
        close(out[1]);
        output_ = out[0];
    }
}

SimulatorRun::~SimulatorRun()
{
    // A run that was never reaped is killed and waited for, so no child outlives the test or is
    // left a zombie.
    if (pid_ > 0 && !end_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0 && input_ != output_) close(input_);
    if (output_ >= 0) close(output_);
    if (!directory_.empty()) std::system(("rm -rf " + directory_).c_str());
}

void SimulatorRun::Type(const std::string& text)
{
    if (input_ < 0) return;
    // A single write whose short count is ignored; a large text to a full pipe blocks until the
    // program reads.
    [[maybe_unused]] const ssize_t written = write(input_, text.data(), text.size());
}

void SimulatorRun::ReadAvailable(int timeoutMs)
{
    if (output_ < 0) return;
    pollfd p{output_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return;
    char chunk[4096];
    // One read of at most 4096 bytes per call; zero or an error means the end, and the descriptor
    // is dropped.
    const ssize_t n = read(output_, chunk, sizeof chunk);
    if (n > 0) {
        text_.append(chunk, static_cast<std::size_t>(n));
        return;
    }
    // The end of a pipe, or of a terminal whose far end all have closed.
    if (input_ == output_) input_ = -1;
    close(output_);
    output_ = -1;
}

bool SimulatorRun::WaitForOutput(const std::string& text, int timeoutMs, int count)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int found = 0;
        // Counts occurrences that do not overlap over everything read so far: "aa" in "aaaa"
        // counts 2.
        for (std::size_t at = text_.find(text); at != std::string::npos; at = text_.find(text, at + text.size()))
            ++found;
        if (found >= count) return true;
        if (output_ < 0 || MillisecondsLeft(end) == 0) return false;
        ReadAvailable(MillisecondsLeft(end));
    }
}

std::string SimulatorRun::Output()
{
    // With a file console there is no descriptor to drain; the file is read afresh on each call.
    if (console_ == xConsole::File) return FileText("console.txt");
    while (output_ >= 0) {
        pollfd p{output_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) break;
        ReadAvailable(0);
    }
    return text_;
}

void SimulatorRun::CloseOutputPipe()
{
    // A terminal's descriptor also carries input, so it is left open here.
    if (output_ < 0 || output_ == input_) return;
    close(output_);
    output_ = -1;
}

void SimulatorRun::CloseInput()
{
    if (input_ < 0) return;
    close(input_);
    // Closing a terminal's shared descriptor also ends reading from it.
    if (output_ == input_) output_ = -1;
    input_ = -1;
}

void SimulatorRun::Signal(int signal)
{
    if (pid_ > 0 && !end_) kill(pid_, signal);
}

std::optional<xEnd> SimulatorRun::WaitForEnd(int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!end_ && pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The first status seen is kept, so later calls return the same end without waiting
            // again.
            end_ = WIFSIGNALED(status) ? xEnd{true, WTERMSIG(status)} : xEnd{false, WEXITSTATUS(status)};
            break;
        }
        if (MillisecondsLeft(end) == 0) break;
        // Drained meanwhile, so that the simulator never waits on its own output.
        ReadAvailable(10);
        // With nothing to drain, the poll inside ReadAvailable returns at once, so the sleep keeps
        // the loop from spinning.
        if (output_ < 0) usleep(10000);
    }
    return end_;
}

void SimulatorRun::GiveToChild(const std::string& name) const
{
    if (!otherUser_) return;
    // lchown changes a symbolic link itself rather than the file it points to.
    [[maybe_unused]] const int given = lchown(PathOf(name).c_str(), kNobody, kNobody);
}

std::string SimulatorRun::FileText(const std::string& name) const { return ::FileText(directory_ + "/" + name); }

long SimulatorRun::FileSize(const std::string& name) const
{
    struct stat status = {};
    // Returns -1 when the file does not exist.
    if (stat((directory_ + "/" + name).c_str(), &status) != 0) return -1;
    return static_cast<long>(status.st_size);
}

}  // namespace app_test

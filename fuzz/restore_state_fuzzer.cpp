// Fuzz target: "Restore-State" of a mutated state file in the started program, then a few transitions.
// Oracle: the kernel's queues hang together after the restore and after the transitions; a state the kernel
// cannot run shows as a crash in one of the transitions, a record the restore loses as a leak.
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"

namespace {

// Enough passes for every command below: a transition, a timer's expiry or a monitor stop each take one.
constexpr int kPasses = 300;
// The file is taken only when it ends so; the mutations reach its lines rather than that refusal.
constexpr char kFileEnd[] = "\nxSet RestoreDone\n";
// "Next-Transition" runs one transition each: a restored timer, signal or restart symbol that the kernel cannot
// run is met only once the instance runs, and a record freed too early only when it is used again later.
constexpr char kCommands[] =
    "Restore-State fuzzed.sta\n"
    "List-Ready-Queue\n"
    "Next-Transition\nNext-Transition\nNext-Transition\nNext-Transition\n"
    "Next-Transition\nNext-Transition\nNext-Transition\nNext-Transition\n"
    "List-Timer\n"
    "Exit\n";

// The first DEL byte of the input stands for this many blanks: a small input reaches long lines (past the 9,999
// characters a token buffer holds), which their commands must read whole.
constexpr char kWidening = '\x7f';
constexpr std::size_t kWidth = 9999;

std::string Widened(std::string file)
{
    const std::size_t at = file.find(kWidening);
    if (at != std::string::npos) file.replace(at, 1, std::string(kWidth, ' '));
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TakeBackProgramEnd();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnterEmptyScratchDirectory();
    std::string file = Widened(std::string(reinterpret_cast<const char*>(data), size));
    file += kFileEnd;
    WriteFile("fuzzed.sta", reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    StartWholeProgram();
    TypeStandardInput(reinterpret_cast<const std::uint8_t*>(kCommands), std::strlen(kCommands));
    RunPasses(kPasses);
    CheckKernelQueues();
    StopWholeProgram();
    return 0;
}

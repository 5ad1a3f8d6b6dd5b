// Fuzz target: "Restore-State" of a mutated state file in the started program, then a few transitions.
// Oracle: the kernel's queues hang together after the restore and after the transitions.
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"

namespace {

constexpr int kPasses = 100;
// The file is taken only when it ends so; the mutations reach its lines rather than that refusal.
constexpr char kFileEnd[] = "\nxSet RestoreDone\n";
constexpr char kCommands[] =
    "Restore-State fuzzed.sta\n"
    "List-Ready-Queue\n"
    "Next-Transition 4\n"
    "Exit\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TakeBackProgramEnd();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnterEmptyScratchDirectory();
    std::string file(reinterpret_cast<const char*>(data), size);
    file += kFileEnd;
    WriteFile("fuzzed.sta", reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    StartWholeProgram();
    TypeStandardInput(reinterpret_cast<const std::uint8_t*>(kCommands), std::strlen(kCommands));
    RunPasses(kPasses);
    CheckKernelQueues();
    StopWholeProgram();
    return 0;
}

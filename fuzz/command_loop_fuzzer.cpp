// Fuzz target: whole command lines typed into the monitor of the started program, with command files.
// The input is standard input; a line "#--" splits off what comes before it as the command file "f.com", so
// that "Include-File f.com a b" and its $n references meet fuzzed text. After each run the kernel's queues
// must still hang together.
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"

namespace {

constexpr int kPasses = 200;  // enough for a few stops and resumptions; "Go" ends with them
constexpr char kSplit[] = "#--\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TakeBackProgramEnd();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnterEmptyScratchDirectory();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find(kSplit);
    std::size_t typedStart = 0;
    if (split != std::string::npos) {
        WriteFile("f.com", data, split);
        typedStart = split + std::strlen(kSplit);
    }
    StartWholeProgram();
    TypeStandardInput(data + typedStart, size - typedStart);
    RunPasses(kPasses);
    CheckKernelQueues();
    StopWholeProgram();
    return 0;
}

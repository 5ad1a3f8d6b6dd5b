// What the fuzz targets share: the program's end taken back, a scratch directory, the whole program reset and started.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Thrown where the program would end (Exit, Quit, the end of standard input), so that the next input runs.
struct xFuzzProgramEnd {};

// Routes the program's end to xFuzzProgramEnd. Once per process.
void TakeBackProgramEnd();

// A scratch directory of this process, emptied and made current; its path.
const std::string& EnterEmptyScratchDirectory();

// A stream that drops what is written: the console of a run nobody reads.
std::FILE* NullStream();

// A readable stream holding the bytes, as standard input or a command file.
std::FILE* StreamOf(const std::uint8_t* data, std::size_t size);
void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// What reading and writing value texts keeps back to its start: command input, console, Own data, the value
// reader and writer and their links.
void ResetValueTextState();

// Every subsystem's state back to its start (the kernel, the system, the monitor, the bus link), as a test
// fixture does, then the program started stand-alone as quorvex-sim -nozyt starts it, up to its first stop.
void StartWholeProgram();
// The bound on the texts one input may show starts afresh: for a target that keeps one started program for all
// its inputs, so that the texts of earlier inputs do not end a later one.
void CountTextsOfNextInput();
// The bytes as the program's standard input for the next run.
void TypeStandardInput(const std::uint8_t* data, std::size_t size);
// Main-loop passes until the program ends or the count is done; 1 when it ended.
int RunPasses(int count);
// The program's state freed after a run.
void StopWholeProgram();

// Aborts with a message unless the kernel's queues hang together: the ready queue and every live instance's
// input port are closed rings of their own members, the timer queue is a ring in order of expiry.
void CheckKernelQueues();

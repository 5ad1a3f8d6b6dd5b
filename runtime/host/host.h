// Host services: allocation, process end, node number, key waits, error texts, directories.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A zero-filled block; size 0 gives null. Never null for a non-zero size: a failed
// allocation ends the program with a message on standard error.
void* AllocZeroed(std::size_t size);

// Makes every failed allocation of the C++ library (a string, a vector, a new) end the program as a failed
// AllocZeroed does: status 2, the logs completed, never an abort with the logs cut.
void EndProgramOnFailedAllocation();

// Resizes a block with the standard library's reallocation; the caller's reference is
// left unchanged. Never null for a non-zero size.
void* Reallocate(void* block, std::size_t size);

// Frees a block and clears the caller's reference.
void FreeAndClear(void** block);
template <typename T>
inline void FreeAndClear(T*& block)
{
    void* raw = block;
    FreeAndClear(&raw);
    block = nullptr;
}

// Ends the process with exit code 0 after flushing buffered output and running the
// registered exit flushers; nothing else is cleaned up.
[[noreturn]] void ExitImmediately();
#ifdef QUORVEX_FUZZ
// Fuzz builds only: an in-process fuzz target sets this to take the program's end back (it must not
// return). Without it the end runs the leak check, which _Exit would skip.
extern void (*FuzzExitInterceptor)();
#endif

// Work that must happen on every exit path (flushing logs, for example). At most a few.
void RegisterExitFlusher(void (*flusher)());
// Runs the registered exit flushers, in the order they were registered.
void RunExitFlushers();
// The same for an end on running out of memory: a flusher that runs out too comes back to an end that
// skips them.
void RunExitFlushersOnce();

// The absolute value of the process id, computed once; identifies this simulator
// among the programs that exchange PIds. Asked at every output, so the kept answer is read inline.
struct xGlobalNode {
    std::int32_t number;
    bool known;
};
extern xGlobalNode GlobalNode;
std::int32_t FindGlobalNodeNumber();
inline std::int32_t GetGlobalNodeNumber() { return GlobalNode.known ? GlobalNode.number : FindGlobalNodeNumber(); }
void SetGlobalNodeNumberForTesting(std::int32_t number);

// t = 0: is a key press waiting (never, when standard input is not a terminal).
// t > 0: 1 as soon as input can be read (terminal or pipe), at once in batch mode,
// 0 after t/10000 milliseconds.
int WaitForKey(long t);
// At a prompt while the tool bus is connected: WaitForKey(t) while the bus's readable flag is raised (the bus is to
// be polled now, or at every look); otherwise 1 as soon as input can be read, and 0 once the flag is raised (a bus
// message came) or at the next look at the bus, a few times a second: a broker whose window has gone sends nothing.
int WaitForKeyOrBus(long t);

// The system's message for an error code, or "Error %d"; one static buffer that the
// next call overwrites.
const char* GetSystemErrorText(int code);

// Allocates a 1024-character buffer into *directory and fills it; null on success,
// else the system's error text.
const char* GetWorkingDirectory(char** directory);
const char* SetWorkingDirectory(const char* path);

// The directory that holds the running program's file, without a trailing "/"; empty when the system
// does not tell. Data files installed beside the program are found through it.
std::string ProgramDirectory();

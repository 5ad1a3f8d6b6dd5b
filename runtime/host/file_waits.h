// Files that may keep the program waiting (a named pipe, a device), opened and read so that a termination signal
// ends the program in the wait, as it does at the prompt.
#pragma once

#include <cstdio>

// As std::fopen with the mode "r", "w" or "a" (any other mode is std::fopen's). The open itself never blocks: a
// named pipe opened for writing waits for its reader in slices that take a signal, and one opened for reading
// opens at once and waits for its writer in the reads. A file that is not a regular one is read through a stream
// whose every read first waits for input, taking a signal; such a stream has no descriptor of its own (fileno
// answers -1). What is written goes in place, as with std::fopen.
std::FILE* OpenFileTakingTermination(const char* name, const char* mode);
// As OpenFileTakingTermination with the mode "w", for a file that is written whole and may be a named pipe or a
// device: on such a file every write first waits for room in slices that take a termination signal, so that a
// reader that takes the text slowly, or has stopped, never holds off the end. While the program ends on a signal,
// text that would wait is dropped: the file is not one of the logs that are completed.
std::FILE* OpenWriterTakingTermination(const char* name);

// Standard input read in blocks into a buffer of our own, which every wait for input looks at first.
#pragma once

#include <cstddef>

// Lines that came together (from a pipe, or typed ahead) wait here, never in the C library's buffer, where the
// waits for the keyboard and for the tool bus could not see them. Kept with the command sources (CommandSources).
struct xStandardInputBuffer {
    unsigned char bytes[4096];
    std::size_t next;
    std::size_t end;
};

// Bytes read from standard input and not taken yet: a wait for input must not sleep while there are some.
bool HasStandardInputWaiting();
// The next byte of standard input as an unsigned char, EOF at its end or on a read error. Reads what is there in
// one call when the buffer is empty; a termination signal that comes while it waits ends the program.
int TakeStandardInputByte();
// Gives the byte just taken back: the next take answers it again.
void PutBackStandardInputByte();

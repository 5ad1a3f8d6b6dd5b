// The bus's readable flag: the operating system's notice that the broker's channel can be read sets one bit of the
// kernel's trap word, so that the passes between transitions read a word instead of asking the channel.
#pragma once

// Asks for a signal to this thread whenever the descriptor becomes readable (a frame, or the broker's end). False
// when the notice cannot be had: the flag must then be raised for every pass.
bool WatchBusReadable(int fd);
// Lowered before the bus is read, so that a frame arriving while it is read raises the flag again.
void LowerBusReadable();
// Raised for what waits without a notice to come (deferred messages, frames from before the watch), or for a
// link that wants the next pass.
void RaiseBusReadable();

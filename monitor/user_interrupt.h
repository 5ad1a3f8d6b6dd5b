// The user's interrupt of a running simulation: a Return typed on the terminal or a command from the tool bus.
#pragma once

// 1 when the running simulation is to be interrupted: a command from the tool bus waits to
// be read, or (with no user interface attached) a Return was typed. Another typed character
// is left on standard input for the command reader. Input from a pipe never interrupts.
int PollUserInterrupt();

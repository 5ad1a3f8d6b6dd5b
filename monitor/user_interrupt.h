// The user's interrupt of a running simulation: a Return typed on the terminal or a command from the tool bus.
#pragma once

#include "runtime/command_input.h"
#include "runtime/host.h"
#include "runtime/terminal_links.h"

// A key is waiting on the terminal: 1 when it is a Return (taken), else 0 (left for the command reader).
int TakeTypedInterrupt();

// 1 when a Return was typed on the terminal (with no user interface attached); the keyboard half of
// PollUserInterrupt, which also stops running command files.
inline int PollTypedInterrupt()
{
    if (TerminalLinks.isUserInterfaceAttached() || !WaitForKey(0)) return 0;
    return TakeTypedInterrupt();
}

// 1 when the running simulation is to be interrupted: a command from the tool bus waits to
// be read, or (with no user interface attached) a Return was typed. Another typed character
// is left on standard input for the command reader. Input from a pipe never interrupts.
// Asked in every pass of the main loop: the usual answer (no remote command, no key) is given inline.
inline int PollUserInterrupt()
{
    if (IsRemoteCommandPending()) return 1;
    return PollTypedInterrupt();
}

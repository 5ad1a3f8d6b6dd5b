// The user's interrupt of a running simulation: a Return typed on the terminal or a command from the tool bus.
#pragma once

#include "monitor/lookup/monitor_globals.h"
#include "runtime/host/command_input.h"
#include "runtime/host/host.h"
#include "runtime/kernel/kernel_hooks.h"

// A key press waits on the terminal, by the kept answer; the whole test when it may be a terminal. tests: how
// many key tests this one stands for.
bool IsKeyPressWaitingInDetail();
inline bool IsKeyPressWaitingOnTerminal(int tests = 1)
{
    if (xMonitor.keyboardKind.stdinIsTerminal == 0) {
        if (xMonitor.keyboardKind.keyTestsLeft >= tests) {
            xMonitor.keyboardKind.keyTestsLeft -= tests;
            return false;
        }
        // The count is spent: the system is asked again.
        xMonitor.keyboardKind.keyTestsLeft = 0;
    }
    return IsKeyPressWaitingInDetail();
}

// A key is waiting on the terminal: 1 when it is a Return (taken), else 0 (left for the command reader).
int TakeTypedInterrupt();

// 1 when a Return was typed on the terminal (with no user interface attached); the keyboard half of
// PollUserInterrupt, which also stops running command files.
inline int PollTypedInterrupt(int tests = 1)
{
    if (xHooks.IsUserInterfaceAttached() || !IsKeyPressWaitingOnTerminal(tests)) return 0;
    return TakeTypedInterrupt();
}

// 1 when the running simulation is to be interrupted: a command from the tool bus waits to
// be read, or (with no user interface attached) a Return was typed. Another typed character
// is left on standard input for the command reader. Input from a pipe never interrupts.
inline int PollUserInterrupt(int tests = 1)
{
    if (IsRemoteCommandPending()) return 1;
    return PollTypedInterrupt(tests);
}

// The user's interrupt of a running simulation: the key typed on the terminal.
#include "monitor/control/user_interrupt.h"

#include <unistd.h>

#include <cstdio>

#include "monitor/control/kernel_trap_settings.h"
#include "monitor/lookup/monitor_globals.h"

bool IsStdinTerminal()
{
    if (--xMonitor.keyboardKind.keyTestsLeft < 0) {
        const int terminal = isatty(0) ? 1 : 0;
        const bool changed = terminal != xMonitor.keyboardKind.stdinIsTerminal;
        xMonitor.keyboardKind.stdinIsTerminal = terminal;
        xMonitor.keyboardKind.keyTestsLeft = kKeyboardKindInterval - 1;
        // A terminal is asked at every pass, a pipe only as often as its kind is asked again.
        if (changed) UpdateKernelTraps();
    }
    return xMonitor.keyboardKind.stdinIsTerminal == 1;
}

bool IsKeyPressWaitingInDetail() { return IsStdinTerminal() && WaitForKey(0) != 0; }

int TakeTypedInterrupt()
{
    const int c = std::getchar();
    if (c == '\n') return 1;
    if (c != EOF) std::ungetc(c, stdin);
    return 0;
}

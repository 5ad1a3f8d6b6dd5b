// The user's interrupt of a running simulation: the key typed on the terminal.
#include "monitor/control/user_interrupt.h"

#include <unistd.h>

#include <cstdio>

#include "monitor/control/kernel_trap_settings.h"
#include "monitor/lookup/monitor_globals.h"
#include "runtime/host/standard_input.h"

bool IsKeyPressWaitingInDetail() { return IsStdinTerminal() && WaitForKey(0) != 0; }

int TakeTypedInterrupt()
{
    const int c = TakeStandardInputByte();
    if (c == '\n') return 1;
    if (c != EOF) PutBackStandardInputByte();
    return 0;
}

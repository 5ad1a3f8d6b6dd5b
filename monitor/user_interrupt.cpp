// The user's interrupt of a running simulation.
#include "monitor/user_interrupt.h"

#include "runtime/command_input.h"
#include "runtime/host.h"
#include "runtime/terminal_links.h"

#include <cstdio>

int PollUserInterrupt()
{
    if (IsRemoteCommandPending()) return 1;
    if (TerminalLinks.isUserInterfaceAttached() || !WaitForKey(0)) return 0;
    const int c = std::getchar();
    if (c == '\n') return 1;
    if (c != EOF) std::ungetc(c, stdin);
    return 0;
}

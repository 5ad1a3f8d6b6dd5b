// The user's interrupt of a running simulation: the key typed on the terminal.
#include "monitor/user_interrupt.h"

#include <cstdio>

int TakeTypedInterrupt()
{
    const int c = std::getchar();
    if (c == '\n') return 1;
    if (c != EOF) std::ungetc(c, stdin);
    return 0;
}

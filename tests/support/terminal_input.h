// Standard input as the far end of a pseudo-terminal whose near end a test types into, given back afterwards.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

class TerminalOnStandardInput {
public:
    TerminalOnStandardInput() = default;
    ~TerminalOnStandardInput()
    {
        if (savedStdin_ >= 0) {
            dup2(savedStdin_, 0);
            close(savedStdin_);
            std::clearerr(stdin);
        }
        for (int fd : {terminal_, keyboard_})
            if (fd >= 0) close(fd);
    }
    TerminalOnStandardInput(const TerminalOnStandardInput&) = delete;
    TerminalOnStandardInput& operator=(const TerminalOnStandardInput&) = delete;

    // False when this machine has no pseudo-terminal to give.
    bool Open()
    {
        keyboard_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (keyboard_ < 0 || grantpt(keyboard_) != 0 || unlockpt(keyboard_) != 0) return false;
        terminal_ = open(ptsname(keyboard_), O_RDWR | O_NOCTTY);
        if (terminal_ < 0) return false;
        savedStdin_ = dup(0);
        dup2(terminal_, 0);
        // A stream that met the end of an earlier standard input would not read the terminal.
        std::clearerr(stdin);
        return true;
    }

    // The near end: what is written here arrives on standard input as typed keys.
    int keyboard() const { return keyboard_; }

private:
    int keyboard_ = -1;
    int terminal_ = -1;
    int savedStdin_ = -1;
};

// A simulator started as a test's child gets the termination signals as a fresh program does, whatever the test
// runner was started with ("nohup", a background job, a blocked mask): its own ends are what the tests look at.
#pragma once

#include <signal.h>

inline void RestoreFreshSignals()
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Kernel work done on behalf of a monitor command: no trace, no breakpoint test and no MSC entry while it runs.
#pragma once

#include "runtime/scheduler.h"

// Raises TraceSuppressCount and MscSuppressCount for its lifetime, so a create, stop, nextstate or timer
// change made by the user is neither traced nor drawn, and no breakpoint fires inside it.
class xQuietKernelWork {
public:
    xQuietKernelWork()
    {
        ++xKernel.TraceSuppressCount;
        ++xKernel.MscSuppressCount;
    }
    ~xQuietKernelWork()
    {
        --xKernel.TraceSuppressCount;
        --xKernel.MscSuppressCount;
    }
    xQuietKernelWork(const xQuietKernelWork&) = delete;
    xQuietKernelWork& operator=(const xQuietKernelWork&) = delete;
};

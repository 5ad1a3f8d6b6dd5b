// The error flag: set by every run-time error report, taken by the monitor, which then stops the run.
#pragma once

#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/kernel_traps.h"

// A run-time error was reported: the monitor stops the run at the next symbol or pass.
inline void RaiseErrorFlag()
{
    xKernel.xErrorFlag = 1;
    SetTraps(xTrapError);
}
// The monitor has taken the error.
inline void ClearErrorFlag()
{
    xKernel.xErrorFlag = 0;
    ClearTraps(xTrapError);
}

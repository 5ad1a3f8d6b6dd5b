// Warnings for outputs whose signal is discarded: why, sender, receiver and the sender's transition.
#pragma once

#include "runtime/kernel/instances.h"

// Reasons of an output warning; the numbers are those the reports are known by.
enum xOutputWarningCode : int {
    xNoPathWarning = 1,  // with pathResult -1 "No path", with 0 "No possible receiver"
    xSentToEnvironmentWarning = 2,
    xStoppedReceiverWarning = 3,
    xNullReceiverWarning = 4,
    xIllegalTransferWarning = 5,
};

// Prints the warning through the output sink and sets the error flag so that the monitor stops the run.
void ReportOutputWarning(int code, xSignalRecord* signal, int pathResult);

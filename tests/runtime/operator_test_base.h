// A test base for operators of the predefined sorts and generators: reads back their operator reports.
#pragma once

#include <string>

#include "runtime/host/output_sink.h"
#include "runtime/kernel/scheduler.h"
#include "value_test_base.h"

class OperatorTest : public ValueTest {
protected:
    // The operator report printed since the last call, as "operator text|message", or "" when none.
    // Clears the error flag, so that the next report prints again.
    static std::string TakeReport()
    {
        const std::string printed = CapturedText();
        EndCapture();
        ClearErrorFlag();
        StartCapture();
        const std::string head = "\nError in SDL Operator:\n  ";
        const std::size_t at = printed.find(head);
        if (at == std::string::npos) return "";
        const std::size_t operatorStart = at + head.size();
        const std::size_t operatorEnd = printed.find('\n', operatorStart);
        const std::size_t messageStart = operatorEnd + 3;
        const std::size_t messageEnd = printed.find('\n', messageStart);
        return printed.substr(operatorStart, operatorEnd - operatorStart) + "|" +
               printed.substr(messageStart, messageEnd - messageStart);
    }
};

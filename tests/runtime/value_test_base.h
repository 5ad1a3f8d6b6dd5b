// A test base that starts the value operations from a known kernel, OwnList, output and random state.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/monitor_settings.h"
#include "runtime/output_sink.h"
#include "runtime/own_data.h"
#include "runtime/random_source.h"
#include "runtime/scheduler.h"
#include "sort_fixture.h"

class ValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetKernelGlobals();
        ResetOwnData();
        ResetOutputSink();
        // Reports write values in the current notation.
        InitMonitorSettings();
        ResetRandomSource();
        fixture::fxCountedFrees = 0;
        StartCapture();
    }
    void TearDown() override
    {
        EndCapture();
        ResetOwnData();
        ResetKernelGlobals();
    }
    // Everything printed since the test started.
    static std::string Printed() { return std::string(CapturedText()).substr(2); }
};

// A test base that starts the value operations from a known kernel, OwnList, output and random state.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/random_source.h"
#include "runtime/kernel/runtime_state.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/values/own_data.h"
#include "sort_fixture.h"

class ValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reports write values in the start-up notation.
        ResetRuntimeState();
        fixture::fxCountedFrees = 0;
        StartCapture();
    }
    void TearDown() override
    {
        EndCapture();
        ResetRuntimeState();
    }
    // Everything printed since the test started.
    static std::string Printed() { return std::string(CapturedText()).substr(2); }
};

// Start values of the monitor settings, and the reset of the settings the monitor keeps itself.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/host/monitor_settings.h"
#include "runtime/kernel/kernel_hooks.h"

namespace {

int ownedResets = 0;
int asn1WhenOwnedReset = -1;

void CountOwnedReset()
{
    ++ownedResets;
    asn1WhenOwnedReset = MonitorSettings.notation.asn1Notation;
}

class MonitorSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetKernelHooks();
        ownedResets = 0;
        asn1WhenOwnedReset = -1;
    }
    void TearDown() override
    {
        ResetKernelHooks();
        InitMonitorSettings();
    }
};

// Without a monitor the owned settings' entry does nothing: the start values are set all the same.
TEST_F(MonitorSettingsTest, StartValuesNeedNoMonitor)
{
    MonitorSettings.notation.asn1Notation = 1;
    MonitorSettings.waitForBusInput = 0;
    InitMonitorSettings();
    EXPECT_EQ(MonitorSettings.notation.asn1Notation, 0);
    EXPECT_EQ(MonitorSettings.waitForBusInput, 1);
    EXPECT_STREQ(MonitorSettings.notation.integerOutputFormat, "%d");
}

// The monitor's reset runs once, after the run-time's own start values, and no longer once the hooks are reset.
TEST_F(MonitorSettingsTest, OwnedSettingsAreResetThroughTheHook)
{
    xHooks.ResetOwnedMonitorSettings = CountOwnedReset;
    MonitorSettings.notation.asn1Notation = 1;
    InitMonitorSettings();
    EXPECT_EQ(ownedResets, 1);
    EXPECT_EQ(asn1WhenOwnedReset, 0);

    ResetKernelHooks();
    InitMonitorSettings();
    EXPECT_EQ(ownedResets, 1);
}

}  // namespace

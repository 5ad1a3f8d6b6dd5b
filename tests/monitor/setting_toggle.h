// Settings that, while they hold, must set one of the monitor's trap bits: shared by the tests of those bits.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>

#include "monitor/control/kernel_trap_settings.h"
#include "runtime/kernel/kernel_traps.h"

struct xSettingToggle {
    const char* title;
    std::function<void()> set;
    std::function<void()> undo;
};

// Each setting sets the bit once UpdateKernelTraps has worked the bits out again, and the bit is clear again
// once it is undone.
inline void ExpectEachSettingSetsTheTrap(std::span<const xSettingToggle> settings, std::uint32_t bit)
{
    for (const xSettingToggle& setting : settings) {
        setting.set();
        UpdateKernelTraps();
        EXPECT_TRUE(IsTrapped(bit)) << setting.title;
        setting.undo();
        UpdateKernelTraps();
        EXPECT_FALSE(IsTrapped(bit)) << setting.title;
    }
}

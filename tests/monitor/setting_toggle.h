// Settings that, while they hold, must clear a word the monitor keeps for the kernel: shared by the tests of those words.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>

struct xSettingToggle {
    const char* title;
    std::function<void()> set;
    std::function<void()> undo;
};

// Each setting clears the word once refresh has worked it out again, and the word is 1 again once it is undone.
inline void ExpectEachSettingClearsTheWord(std::span<const xSettingToggle> settings,
                                           const std::function<void()>& refresh, const std::int32_t& word)
{
    for (const xSettingToggle& setting : settings) {
        setting.set();
        refresh();
        EXPECT_EQ(word, 0) << setting.title;
        setting.undo();
        refresh();
        EXPECT_EQ(word, 1) << setting.title;
    }
}

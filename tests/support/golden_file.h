// Output compared with a golden file under the tests folder; with QUORVEX_UPDATE_GOLDEN=1 a differing output is
// written beside it as "<file>.new", to be reviewed and moved over the golden file when the change is meant.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "support/file_text.h"

inline bool IsUpdatingGoldenFiles()
{
    const char* setting = std::getenv("QUORVEX_UPDATE_GOLDEN");
    return setting != nullptr && std::strcmp(setting, "1") == 0;
}

// The tests folder, which ctest names in QUORVEX_TEST_DATA; empty (and the test failed) when it is not named.
inline std::string TestDataFolder()
{
    const char* folder = std::getenv("QUORVEX_TEST_DATA");
    if (folder != nullptr) return folder;
    ADD_FAILURE() << "QUORVEX_TEST_DATA is not set";
    return {};
}

// The output must equal the golden file at relativePath, byte for byte.
inline void ExpectGoldenFile(const std::string& output, const std::string& relativePath)
{
    const std::string folder = TestDataFolder();
    if (folder.empty()) return;
    const std::string path = folder + "/" + relativePath;
    const std::string golden = FileText(path);
    EXPECT_EQ(output, golden) << "golden file " << relativePath;
    if (output == golden || !IsUpdatingGoldenFiles()) return;
    std::ofstream(path + ".new", std::ios::binary) << output;
}

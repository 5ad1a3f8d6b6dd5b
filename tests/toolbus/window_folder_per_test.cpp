// Every test of the bus suite runs with a window folder of its own, made before the test and removed after it.
#include <gtest/gtest.h>

#include <optional>

#include "toolbus/fake_broker_window.h"

namespace {

// The windows of a real broker, of another copy of these tests running beside this one, or of a test before this
// one that left an entry, are never seen; and the simulators a test starts inherit the folder.
class WindowFolderPerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { folder_.emplace(); }
    void OnTestEnd(const ::testing::TestInfo&) override { folder_.reset(); }

private:
    std::optional<testbus::PrivateWindowDirectory> folder_;
};

// Before main: the listener sees the first test start.
const bool windowFolderPerTest = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new WindowFolderPerTest);
    return true;
}();

}  // namespace

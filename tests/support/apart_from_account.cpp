// Every test runs apart from the account's brokers: with a window folder of its own, made before the test and
// removed after it, and with none of the caller's broker settings.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>

#include "support/private_window_directory.h"

namespace {

// Where a started simulator, or the bus client inside the test, would look for a broker of the caller's.
constexpr const char* kBrokerSettings[] = {"VELOPID", "zytvelopid", "VELOHOST", "VELOPORT", "VELODEBUG"};

// The windows of a real broker, of another copy of these tests running beside this one, or of a test before this
// one that left an entry, are never seen, nor a broker that the caller's settings name; and the simulators a test
// starts inherit both. A test that wants a broker sets its settings itself.
class ApartFromAccount : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        for (const char* name : kBrokerSettings)
            ::unsetenv(name);
        folder_.emplace();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { folder_.reset(); }

private:
    std::optional<PrivateWindowDirectory> folder_;
};

// Before main: the listener sees the first test start.
const bool apartFromAccount = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ApartFromAccount);
    return true;
}();

}  // namespace

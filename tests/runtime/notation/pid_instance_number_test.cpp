// The instance number of a PId text, written without the formatted append: every width and sign as "%d".
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "runtime/host/host.h"
#include "writer_fixture.h"

namespace {

// Each test gives its instance a process node named Producer, so every PId text checked starts
// with "Producer:".
class InstanceNumbers : public WriterTest {
protected:
    void SetUp() override
    {
        WriterTest::SetUp();
        process.head.name = "Producer";
        instance.processNode = &process;
    }
    std::string PIdText(xPId pid) { return Text(&pid, &xPIdDescriptor); }

    xProcessNode process{};
    xProcessInstance instance{};
};

TEST_F(InstanceNumbers, EveryWidthAndSignAsDecimalPrintWritesIt)
{
    // The numbers cover one to ten digits, both int32 ends and a minus sign, each checked against
    // snprintf's "%d": -1 gives "Producer:-1".
    for (std::int32_t number : {0, 1, 9, 10, 99, 12345, INT_MAX, -1, INT_MIN}) {
        xLocalPId local{&instance, number, 0, 1};
        const xPId pid{GetGlobalNodeNumber(), &local};
        char expected[32];
        instance.Self = pid;
        std::snprintf(expected, sizeof expected, "Producer:%d", number);
        EXPECT_EQ(PIdText(pid), expected);
        // Once Self is another local PId, the same pid reads as stale and gains a trailing "+", as
        // in "Producer:-1+".
        xLocalPId successor{&instance, number, 0, 2};
        instance.Self = xPId{GetGlobalNodeNumber(), &successor};
        EXPECT_EQ(PIdText(pid), std::string(expected) + "+") << "stale";
    }
}

}  // namespace

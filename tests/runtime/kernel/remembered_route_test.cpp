// Outputs routed along a remembered path: only where the full search would have started from the same units,
// so that a via list, an active service or the monitor's own output still get the search's answer.
#include <gtest/gtest.h>

#include "kernel_fixture_system.h"
#include "runtime/kernel/path_cache.h"

namespace kernel_test {
namespace {

class RememberedRoute : public SignalKernelTest {
protected:
    void SetUp() override
    {
        SignalKernelTest::SetUp();
        ping = SignalSystem::InState(&sys->ping, 1);
        pong = SignalSystem::InState(&sys->pong, 1);
        // Every path the log hook is shown, as "<found> <depth>".
        xHooks.LogSignalOutput = [](xSignalRecord*, int found, xSymbolNode**, int depth) {
            CallLog().push_back("LogSignalOutput " + std::to_string(found) + " " + std::to_string(depth));
        };
        // The first output searches and remembers Ping -> rPingPong -> Pong.
        EXPECT_EQ(OutputSignal(sys->Signal(&sys->sigA, pong, ping), nullptr), xOutputFate::Chosen);
        EXPECT_EQ(LoggedPath(), "LogSignalOutput 1 2");
        pong->signalToConsume = nullptr;
    }
    // What the signal-log hook was shown of the last output.
    static std::string LoggedPath()
    {
        for (const std::string& line : CallLog())
            if (line.rfind("LogSignalOutput", 0) == 0) return line;
        return "";
    }

    xProcessInstance* ping = nullptr;
    xProcessInstance* pong = nullptr;
};

TEST_F(RememberedRoute, ASecondOutputTakesTheSamePath)
{
    CallLog().clear();
    EXPECT_EQ(OutputSignal(sys->Signal(&sys->sigA, pong, ping), nullptr), xOutputFate::Chosen);
    EXPECT_EQ(LoggedPath(), "LogSignalOutput 1 2");
}

TEST_F(RememberedRoute, AViaListIsSearchedAlthoughAPathIsRemembered)
{
    CallLog().clear();
    xSymbolNode* via[] = {&sys->rPingEnv.head, nullptr};
    EXPECT_EQ(OutputSignal(sys->Signal(&sys->sigA, pong, ping), via), xOutputFate::Lost);
    EXPECT_EQ(LoggedPath(), "LogSignalOutput -1 -1");
    EXPECT_NE(Console().find("No path to receiver, signal discarded"), std::string::npos);
}

// A sender with an active service starts at the service's node, whatever its process node has remembered.
TEST_F(RememberedRoute, AnActiveServiceStartsItsOwnSearch)
{
    xProcessInstance* svc = sys->NewSvc();
    ASSERT_NE(svc->ActiveSrv, nullptr);
    xSymbolNode* path[] = {&sys->svc.head, &sys->rPingPong.head, &sys->pong.head};
    RememberPath(&sys->sigA, &sys->svc.head, &sys->pong.head, path, 2);
    CallLog().clear();
    EXPECT_EQ(OutputSignal(sys->Signal(&sys->sigA, pong, svc), nullptr), xOutputFate::Lost);
    EXPECT_NE(Console().find("No path to receiver, signal discarded"), std::string::npos);
}

// The monitor's outputs skip the path check and hand on no path, as before anything was remembered.
TEST_F(RememberedRoute, TheMonitorsOutputCarriesNoPath)
{
    CallLog().clear();
    xKernel.xMonitorOutputFlag = 1;
    EXPECT_EQ(OutputSignal(sys->Signal(&sys->sigA, pong, ping), nullptr), xOutputFate::Chosen);
    xKernel.xMonitorOutputFlag = 0;
    EXPECT_EQ(LoggedPath(), "LogSignalOutput 1 -1");
}

// A new environment connection forgets the remembered paths; the next output searches (and finds) again.
TEST_F(RememberedRoute, ANewEnvironmentConnectionSendsTheNextOutputToTheSearch)
{
    AddEnvConnection(&sys->cEnvIn.head);
    int depth = -1;
    xSymbolNode* path[xMaxPathLength] = {};
    EXPECT_FALSE(FindRememberedPath(&sys->sigA, &sys->ping.head, &sys->pong.head, path, &depth));
    CallLog().clear();
    EXPECT_EQ(OutputSignal(sys->Signal(&sys->sigA, pong, ping), nullptr), xOutputFate::Chosen);
    EXPECT_EQ(LoggedPath(), "LogSignalOutput 1 2");
    EXPECT_TRUE(FindRememberedPath(&sys->sigA, &sys->ping.head, &sys->pong.head, path, &depth));
}

}  // namespace
}  // namespace kernel_test

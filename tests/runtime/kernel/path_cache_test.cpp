// Remembered paths: the same answer as the search, never another key's path, forgotten when the environment's routes change.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "kernel_fixture_system.h"
#include "runtime/kernel/path_cache.h"
#include "runtime/kernel/signal_routing.h"

namespace {

using namespace kernel_test;

struct xFoundPath {
    int result = 0;
    int depth = -1;
    std::array<xSymbolNode*, xMaxPathLength> path{};
};

xFoundPath Search(xSignalDefNode* signal, xSymbolNode* from, xSymbolNode* to, xSymbolNode** via = nullptr)
{
    xFoundPath found;
    found.result = FindPathToReceiver(signal, from, to, via, found.path.data(), &found.depth);
    return found;
}

bool IsRemembered(xSignalDefNode* signal, xSymbolNode* from, xSymbolNode* to)
{
    std::array<xSymbolNode*, xMaxPathLength> path{};
    int depth = -1;
    return FindRememberedPath(signal, from, to, path.data(), &depth);
}

using PathCacheTest = SignalKernelTest;

TEST_F(PathCacheTest, ASecondSearchGivesTheSamePathFromMemory)
{
    const xFoundPath first = Search(&sys->sigOut, &sys->ping.head, &xEnvNode.head);
    ASSERT_EQ(first.result, 1);
    EXPECT_TRUE(IsRemembered(&sys->sigOut, &sys->ping.head, &xEnvNode.head));

    const xFoundPath second = Search(&sys->sigOut, &sys->ping.head, &xEnvNode.head);
    EXPECT_EQ(second.result, 1);
    EXPECT_EQ(second.depth, first.depth);
    for (int i = 0; i <= first.depth; ++i)
        EXPECT_EQ(second.path[i], first.path[i]) << "entry " << i;
}

TEST_F(PathCacheTest, FailedSearchesAndViaListsAreSearchedEveryTime)
{
    EXPECT_EQ(Search(&sys->sigA, &sys->loop.head, &sys->pong.head).result, -1);
    EXPECT_FALSE(IsRemembered(&sys->sigA, &sys->loop.head, &sys->pong.head));

    xSymbolNode* via[] = {&sys->rPingEnv.head, nullptr};
    EXPECT_EQ(Search(&sys->sigOut, &sys->ping.head, &xEnvNode.head, via).result, 1);
    EXPECT_FALSE(IsRemembered(&sys->sigOut, &sys->ping.head, &xEnvNode.head));
}

TEST_F(PathCacheTest, ANewEnvironmentConnectionForgetsEveryPath)
{
    ASSERT_EQ(Search(&sys->sigOut, &sys->ping.head, &xEnvNode.head).result, 1);
    ASSERT_TRUE(IsRemembered(&sys->sigOut, &sys->ping.head, &xEnvNode.head));
    AddEnvConnection(&sys->cEnvIn.head);
    EXPECT_FALSE(IsRemembered(&sys->sigOut, &sys->ping.head, &xEnvNode.head));
    // The search still finds the path, and remembers it again.
    EXPECT_EQ(Search(&sys->sigOut, &sys->ping.head, &xEnvNode.head).result, 1);
    EXPECT_TRUE(IsRemembered(&sys->sigOut, &sys->ping.head, &xEnvNode.head));
    // A connection added into the array that has room for it changes the routes all the same.
    xSymbolNode** grown = xEnvNode.connections;
    AddEnvConnection(&sys->cEnvIn.head);
    ASSERT_EQ(xEnvNode.connections, grown);
    EXPECT_FALSE(IsRemembered(&sys->sigOut, &sys->ping.head, &xEnvNode.head));
}

// Far more keys than the table holds: whatever comes back from memory is the path remembered for that very
// key, however the keys' slots meet; paths too long to keep are not kept.
TEST_F(PathCacheTest, MemoryNeverAnswersWithAnotherKeysPath)
{
    constexpr int kKeys = 3 * kPathCacheSize;
    std::vector<xSymbolNode> nodes(kKeys);
    xSignalDefNode* signal = &sys->sigA;
    for (int i = 0; i < kKeys; ++i) {
        xSymbolNode* path[] = {&nodes[i], &sys->rPingPong.head, &nodes[(i + 1) % kKeys]};
        RememberPath(signal, &nodes[i], &nodes[(i + 1) % kKeys], path, 2);
    }
    int hits = 0;
    for (int i = 0; i < kKeys; ++i) {
        std::array<xSymbolNode*, xMaxPathLength> path{};
        int depth = -1;
        if (!FindRememberedPath(signal, &nodes[i], &nodes[(i + 1) % kKeys], path.data(), &depth)) continue;
        ++hits;
        EXPECT_EQ(depth, 2);
        EXPECT_EQ(path[0], &nodes[i]);
        EXPECT_EQ(path[1], &sys->rPingPong.head);
        EXPECT_EQ(path[2], &nodes[(i + 1) % kKeys]);
    }
    EXPECT_GT(hits, 0);

    std::vector<xSymbolNode*> longPath(kCachedPathLength + 1, &sys->rPingPong.head);
    RememberPath(signal, &sys->loop.head, &sys->pong.head, longPath.data(), kCachedPathLength);
    EXPECT_FALSE(IsRemembered(signal, &sys->loop.head, &sys->pong.head));
}

// Between a unit and itself, or without its nodes, there is nothing to remember: the quiet output relies on
// never finding such an entry.
TEST_F(PathCacheTest, NoPathIsRememberedBetweenAUnitAndItselfOrWithoutNodes)
{
    xSymbolNode* path[] = {&sys->ping.head, &sys->rPingPong.head, &sys->pong.head};
    RememberPath(&sys->sigA, &sys->ping.head, &sys->ping.head, path, 2);
    EXPECT_FALSE(IsRemembered(&sys->sigA, &sys->ping.head, &sys->ping.head));
    RememberPath(&sys->sigA, nullptr, &sys->pong.head, path, 2);
    EXPECT_FALSE(IsRemembered(&sys->sigA, nullptr, &sys->pong.head));
    RememberPath(&sys->sigA, &sys->ping.head, nullptr, path, 2);
    EXPECT_FALSE(IsRemembered(&sys->sigA, &sys->ping.head, nullptr));
    RememberPath(nullptr, &sys->ping.head, &sys->pong.head, path, 2);
    EXPECT_FALSE(IsRemembered(nullptr, &sys->ping.head, &sys->pong.head));
    RememberPath(&sys->sigA, &sys->ping.head, &sys->pong.head, path, 2);
    EXPECT_TRUE(IsRemembered(&sys->sigA, &sys->ping.head, &sys->pong.head));
}

// Only plain signals' paths are remembered: the outputs of timers, start-up and RPC signals take no path, so
// the quiet output finds none for them and leaves them to the general output. The monitor's searches for such
// a signal still get the search's answer, every time.
TEST_F(PathCacheTest, OnlyPlainSignalsPathsAreRemembered)
{
    const xFoundPath plain = Search(&sys->sigA, &sys->ping.head, &sys->pong.head);
    ASSERT_EQ(plain.result, 1);
    ForgetEveryPath();
    const struct {
        xSymbolKind kind;
        bool remembered;
    } kinds[] = {{xTimerEC, false}, {xStartupSignalEC, false}, {xRPCSignalEC, false}, {xSignalEC, true}};
    for (const auto& k : kinds) {
        sys->sigA.head.kind = k.kind;
        for (int search = 0; search < 2; ++search) {
            const xFoundPath found = Search(&sys->sigA, &sys->ping.head, &sys->pong.head);
            EXPECT_EQ(found.result, plain.result) << "kind " << k.kind;
            EXPECT_EQ(found.depth, plain.depth) << "kind " << k.kind;
            for (int i = 0; i <= plain.depth; ++i)
                EXPECT_EQ(found.path[i], plain.path[i]) << "kind " << k.kind;
        }
        EXPECT_EQ(IsRemembered(&sys->sigA, &sys->ping.head, &sys->pong.head), k.remembered) << "kind " << k.kind;
    }
}

// Forgetting clears every slot, those past the last home slot included, and a forgotten entry answers no key,
// not even one without a signal.
TEST_F(PathCacheTest, ForgettingLeavesNothingToFind)
{
    constexpr int kKeys = 3 * kPathCacheSize;
    std::vector<xSymbolNode> nodes(kKeys);
    for (int i = 0; i < kKeys; ++i) {
        xSymbolNode* path[] = {&nodes[i], &sys->rPingPong.head, &nodes[(i + 1) % kKeys]};
        RememberPath(&sys->sigA, &nodes[i], &nodes[(i + 1) % kKeys], path, 2);
    }
    AddEnvConnection(&sys->cEnvIn.head);
    ForgetEveryPath();
    for (const xCachedPath& entry : xKernel.pathCache.entries) {
        EXPECT_EQ(entry.signal, nullptr);
        EXPECT_EQ(entry.from, nullptr);
        EXPECT_EQ(entry.to, nullptr);
    }
    int found = 0;
    for (int i = 0; i < kKeys; ++i)
        found += IsRemembered(&sys->sigA, &nodes[i], &nodes[(i + 1) % kKeys]) ? 1 : 0;
    EXPECT_EQ(found, 0);
}

}  // namespace

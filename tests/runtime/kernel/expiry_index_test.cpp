// The expiry index answers as an ordered map of its keys would, whatever the order of its changes, and keeps few
// pieces: checked against std::map over long random runs of each kind of change the timer queue makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <vector>

#include "runtime/kernel/expiry_index.h"
#include "support/case_name.h"
#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

using Model = std::map<xExpiryKey, xExpiryRun>;

// Runs are told apart by made-up record addresses: the index never reads through them.
xExpiryRun RunNamed(std::uint64_t name)
{
    auto* record = reinterpret_cast<xTimerRecord*>(static_cast<std::uintptr_t>(name * 64 + 64));
    return {record, record + 1};
}

std::vector<std::pair<xExpiryKey, xTimerRecord*>> Contents(const xExpiryIndex& index)
{
    std::vector<std::pair<xExpiryKey, xTimerRecord*>> contents;
    xExpiryPlace place{};
    for (bool more = index.First(&place); more; more = index.Next(&place))
        contents.emplace_back(index.KeyAt(place), index.RunAt(place).first);
    return contents;
}

std::vector<std::pair<xExpiryKey, xTimerRecord*>> Contents(const Model& model)
{
    std::vector<std::pair<xExpiryKey, xTimerRecord*>> contents;
    for (const auto& [key, run] : model)
        contents.emplace_back(key, run.first);
    return contents;
}

// How the keys of one run arrive and leave, as the timer queue's delay patterns make them.
struct ChangeMix {
    const char* title;
    int appendPercent;      // a key after every other
    int prependPercent;     // a key before every other
    int insertPercent;      // a key anywhere
    int eraseFirstPercent;  // the earliest key leaves (the rest: a key anywhere leaves)
    int target;             // the entries the run hovers around
    int laterTarget;        // ... in its second half
};

const ChangeMix kMixes[] = {
    {"keys anywhere, the earliest leaves", 0, 0, 50, 50, 3000, 3000},
    {"keys at the end, the earliest leaves", 50, 0, 0, 50, 3000, 3000},
    {"keys anywhere, any key leaves, then most", 5, 5, 40, 0, 3000, 30},
    {"keys in front, any key leaves", 0, 45, 5, 10, 500, 500},
    {"a few keys, filled and emptied", 10, 10, 30, 25, 40, 40},
};

class ExpiryIndexChanges : public ::testing::TestWithParam<ChangeMix> {};

TEST_P(ExpiryIndexChanges, AnswerAsAnOrderedMapAndKeepFewPieces)
{
    const ChangeMix& mix = GetParam();
    std::mt19937_64 random(20261215);
    xExpiryIndex index;
    Model model;
    std::uint64_t names = 0;
    const auto randomKey = [&] { return static_cast<xExpiryKey>(random() % 1000000) - 500000; };
    const auto placeOf = [&](xExpiryKey key) {
        xExpiryPlace place{};
        EXPECT_TRUE(index.Find(key, &place)) << key;
        return place;
    };
    constexpr int kSteps = 60000;
    for (int step = 0; step < kSteps; ++step) {
        const auto target = static_cast<std::size_t>(step < kSteps / 2 ? mix.target : mix.laterTarget);
        const bool grow = model.size() < target ? random() % 4 != 0 : random() % 4 == 0;
        const int roll = static_cast<int>(random() % 100);
        if (grow || model.empty()) {
            const xExpiryRun run = RunNamed(++names);
            const int joins = mix.appendPercent + mix.prependPercent + mix.insertPercent;
            const int pick = roll % joins;
            if (pick < mix.appendPercent || model.empty()) {
                const xExpiryKey key = model.empty() ? randomKey() : std::prev(model.end())->first + 1 + roll;
                index.Append(key, run);
                model[key] = run;
            } else if (pick < mix.appendPercent + mix.prependPercent) {
                const xExpiryKey key = model.begin()->first - 1 - roll;
                index.Prepend(key, run);
                model[key] = run;
            } else {
                const xExpiryKey key = randomKey();
                if (model.count(key) != 0) continue;
                xExpiryPlace notLater{};
                if (index.FindNotLater(key, &notLater))
                    index.InsertAfter(notLater, key, run);
                else
                    index.Prepend(key, run);
                model[key] = run;
            }
        } else {
            auto leaving = model.begin();
            if (roll >= mix.eraseFirstPercent) std::advance(leaving, static_cast<long>(random() % model.size()));
            index.Erase(placeOf(leaving->first));
            model.erase(leaving);
        }
        ASSERT_EQ(index.Size(), model.size()) << "step " << step;
        ASSERT_LE(index.PieceCount(), 4 * model.size() / xExpiryIndex::kPieceEntries + 1) << "step " << step;
        if (step % 97 != 0) continue;
        ASSERT_EQ(Contents(index), Contents(model)) << "step " << step;
        for (int probe = 0; probe < 20; ++probe) {
            const xExpiryKey key = randomKey();
            const auto later = model.upper_bound(key);
            xExpiryPlace place{};
            const bool found = index.FindNotLater(key, &place);
            ASSERT_EQ(found, later != model.begin()) << key;
            if (found) {
                ASSERT_EQ(index.KeyAt(place), std::prev(later)->first);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Mixes, ExpiryIndexChanges, ::testing::ValuesIn(kMixes), ByTitle());

// The run of a key is changed in place, and the first and last entries are those of the smallest and largest key.
TEST(ExpiryIndexTest, RunsChangeInPlaceAndTheEndsAreFound)
{
    xExpiryIndex index;
    xExpiryPlace place{};
    EXPECT_FALSE(index.First(&place));
    EXPECT_FALSE(index.Last(&place));
    EXPECT_FALSE(index.FindNotLater(7, &place));
    for (xExpiryKey key = 0; key < 1000; key += 10)
        index.Append(key, RunNamed(static_cast<std::uint64_t>(key)));
    ASSERT_TRUE(index.Find(500, &place));
    index.RunAt(place).last = RunNamed(1).first;
    ASSERT_TRUE(index.FindNotLater(509, &place));
    EXPECT_EQ(index.KeyAt(place), 500);
    EXPECT_EQ(index.RunAt(place).last, RunNamed(1).first);
    EXPECT_FALSE(index.Find(509, &place));
    ASSERT_TRUE(index.First(&place));
    EXPECT_EQ(index.KeyAt(place), 0);
    ASSERT_TRUE(index.Last(&place));
    EXPECT_EQ(index.KeyAt(place), 990);
    EXPECT_FALSE(index.Next(&place));
    index.Clear();
    EXPECT_TRUE(index.IsEmpty());
    EXPECT_EQ(index.PieceCount(), 0u);
}

// Times order as the index's keys, across the sign of the seconds and of the nanoseconds.
TEST(ExpiryIndexTest, KeysOrderAsTimes)
{
    const xTime times[] = {MakeTime(-2147483647 - 1, -999999999),
                           MakeTime(-2147483647 - 1, 0),
                           MakeTime(-5, -999999999),
                           MakeTime(-5, 0),
                           MakeTime(-1, 999999999),
                           MakeTime(0, 0),
                           MakeTime(0, 1),
                           MakeTime(2147483647, 999999999)};
    for (std::size_t i = 1; i < std::size(times); ++i)
        EXPECT_LT(ExpiryKeyOf(times[i - 1]), ExpiryKeyOf(times[i])) << i;
}

}  // namespace
}  // namespace kernel_test

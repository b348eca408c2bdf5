/*
 * Checks the rules for progress, purchases, cash and the click sound that work on a store of saved
 * keys. Each test fills its own MemorySettingsStore, calls one or two of the game's functions and
 * reads the keys back, so nothing carries over between tests. A key that was never written reads
 * as 0, which stands for a fresh installation. Career progress lives in levels and levels_career,
 * free mode progress in levels2 and levels_free.
 */
#include "state/SavedKeys.h"

#include "game/platform/MemorySettingsStore.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using game::MemorySettingsStore;

struct CompletionCase {
    const char* name;
    int levels; // highest open level before
    int played; // levels shown as played before
    int level;  // the completed level
    bool trial;
    int levelsAfter;
    int playedAfter;
};

// Cases show by name in test listings.
void PrintTo(const CompletionCase& c, std::ostream* os) {
    *os << c.name;
}

class CareerCompletion : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(CareerCompletion, CountersMoveOnlyOnTheHighestOpenLevel) {
    const auto& c = GetParam();
    MemorySettingsStore s;
    s.SetInt("levels", c.levels);
    s.SetInt("levels_career", c.played);
    game::advanceCareerProgress(s, c.level, c.trial);
    EXPECT_EQ(s.GetInt("levels"), c.levelsAfter);
    EXPECT_EQ(s.GetInt("levels_career"), c.playedAfter);
}

// Levels count from 0, so the last of twenty is 19. Completing 5 with the counter at 5 moves both
// counters to 6, while completing 3 leaves them alone. Once the counter is 20 no level index
// equals it, so replaying 19 changes nothing.
const CompletionCase kCareer[] = {
    {"FreshInstallFirstLevel", 0, 0, 0, false, 1, 1},
    {"BelowTheHighestOpenLevel", 5, 5, 3, false, 5, 5},
    {"TheHighestOpenLevel", 5, 5, 5, false, 6, 6},
    {"LastLevelOpensTwenty", 19, 19, 19, false, 20, 20},
    {"AfterTheLastNothingMoves", 20, 20, 19, false, 20, 20},
    {"ATrialNeverCounts", 5, 5, 5, true, 5, 5},
};

INSTANTIATE_TEST_SUITE_P(Progress, CareerCompletion, ::testing::ValuesIn(kCareer),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Progress, FreeModeHasNoTrialsAndTheSameBounds) {
    MemorySettingsStore s;
    s.SetInt("levels2", 19);
    s.SetInt("levels_free", 19);
    game::advanceFreeProgress(s, 19);
    EXPECT_EQ(s.GetInt("levels2"), 20);
    // The same level again: the counter now stands at 20, one past the last index, and must stay
    // there.
    game::advanceFreeProgress(s, 19);
    EXPECT_EQ(s.GetInt("levels2"), 20);
    EXPECT_EQ(s.GetInt("levels_free"), 20);
    EXPECT_EQ(s.GetInt("levels"), 0) << "the career track is untouched";
}

TEST(Progress, UnlockHasNoBoundTest) {
    MemorySettingsStore s;
    s.SetInt("levels", 20);
    // Unlike the advance functions, this adds one to each counter whatever it holds: 20 becomes
    // 21, and the unset played counter goes from 0 to 1. A caller that wants to stop at twenty has
    // to test for it first.
    game::unlockNextCareerLevel(s);
    EXPECT_EQ(s.GetInt("levels"), 21);
    EXPECT_EQ(s.GetInt("levels_career"), 1);
}

struct PurchaseCase {
    const char* name;
    int bus;
    int cash;
    bool bought;
    int cashAfter;
};

// Cases show by name in test listings.
void PrintTo(const PurchaseCase& c, std::ostream* os) {
    *os << c.name;
}

class Purchase : public ::testing::TestWithParam<PurchaseCase> {};

TEST_P(Purchase, NeedsTheFullPrice) {
    const auto& c = GetParam();
    MemorySettingsStore s;
    s.SetInt("cash", c.cash);
    EXPECT_EQ(game::buyBus(s, c.bus), c.bought);
    EXPECT_EQ(s.GetInt("cash"), c.cashAfter);
    EXPECT_EQ(game::ownsBus(s, c.bus), c.bought);
    // A purchase also selects the bus. The rows use no bus 0, so a selected bus cannot be mistaken
    // for the unset key.
    EXPECT_EQ(s.GetInt("currentPlayer"), c.bought ? c.bus : 0);
    EXPECT_EQ(s.HasKey(game::keys::car(c.bus)), c.bought) << "nothing is written without the cash";
}

// Bus 3 is tried at exactly its price of 4000 and one below it. Bus 1 leaves 500 of 2500, so it
// costs 2000, and bus 4 costs more than 4999.
const PurchaseCase kPurchases[] = {
    {"ExactlyThePrice", 3, 4000, true, 0},
    {"OneShort", 3, 3999, false, 3999},
    {"CheapestBus", 1, 2500, true, 500},
    {"DearestBus", 4, 4999, false, 4999},
};

INSTANTIATE_TEST_SUITE_P(Store, Purchase, ::testing::ValuesIn(kPurchases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Cash, NeverWrapsPastTheLargestValueNorGoesNegative) {
    MemorySettingsStore s;
    s.SetInt("cash", std::numeric_limits<std::int32_t>::max() - 1000);
    // The plain sum would pass the 32-bit maximum by 1000, and signed overflow is undefined in
    // C++, so the result has to stop at the maximum.
    game::addCash(s, 2000);
    EXPECT_EQ(s.GetInt("cash"), std::numeric_limits<std::int32_t>::max());
    game::addCash(s, 2000);
    EXPECT_EQ(s.GetInt("cash"), std::numeric_limits<std::int32_t>::max());
    s.SetInt("cash", 100);
    // 100 less 500 would be -400; the balance stops at 0.
    game::addCash(s, -500);
    EXPECT_EQ(s.GetInt("cash"), 0);
}

TEST(ClickSound, PlaysWhileSoundIsOnlyEverAFloat) {
    MemorySettingsStore s;
    EXPECT_TRUE(game::clickSoundAllowed(s)) << "fresh installation";
    s.SetFloat("sound", 0.8f);
    EXPECT_TRUE(game::clickSoundAllowed(s)) << "a float read as an int is 0";
    // An integer under the same key is what closes the gate. It must not count as having bought
    // the game free of ads.
    s.SetInt("sound", 1);
    EXPECT_FALSE(game::clickSoundAllowed(s));
    EXPECT_FALSE(game::adFree(s));
}

} // namespace

/*
 * Checks how the sandbox network answers load requests: with an ad or an error, after the set
 * latency, in the order asked, and repeatably for a given seed. Tests set a behaviour for a format
 * or a unit, start loads, and advance the virtual clock so that the callbacks run. The determinism
 * test builds its own worlds instead of using the fixture, as it has to replay the same seed from
 * the start.
 */
#include "SandboxFixture.h"

#include <gtest/gtest.h>

namespace {

using adstest::SandboxTest;
using backends::AdBehaviour;
using game::AdFormat;

// The error code and message are compared only when fills is false.
struct LoadCase {
    const char* name;
    AdBehaviour behaviour;
    bool fills;
    int errorCode;
    const char* message;
};

// An empty error leaves the outcome to the fill rate; a non-empty one fails the load whatever the
// rate.
AdBehaviour with(float fill, std::string error = {}, int code = 0) {
    AdBehaviour b;
    b.fillRate = fill;
    b.loadError = std::move(error);
    b.loadErrorCode = code;
    return b;
}

class SandboxLoad : public SandboxTest, public ::testing::WithParamInterface<LoadCase> {};

// Every full-screen format answers a load with an ad or with an error, never both.
TEST_P(SandboxLoad, AnswersWithAnAdOrAnError) {
    const LoadCase& c = GetParam();
    ads.setBehaviour(AdFormat::Interstitial, c.behaviour);
    ads.setBehaviour(AdFormat::Rewarded, c.behaviour);
    ads.setBehaviour(AdFormat::AppOpen, c.behaviour);
    Loaded<game::InterstitialAd> inter;
    Loaded<game::RewardedAd> rewarded;
    Loaded<game::AppOpenAd> appOpen;
    ads.loadInterstitialAd("i", {}, into(inter));
    ads.loadRewardedAd("r", {}, into(rewarded));
    ads.loadAppOpenAd("a", {}, into(appOpen));
    world.runSeconds(1.0);

    // ASSERT_TRUE returns from this lambda only, so the other formats are still checked after one
    // fails.
    auto check = [&](bool answered, bool hasAd, const std::optional<game::AdError>& error) {
        ASSERT_TRUE(answered);
        EXPECT_EQ(hasAd, c.fills);
        EXPECT_EQ(error.has_value(), !c.fills);
        if (error) {
            EXPECT_EQ(error->code, c.errorCode);
            EXPECT_EQ(error->message, c.message);
        }
    };
    check(inter.answered, inter.ad != nullptr, inter.error);
    check(rewarded.answered, rewarded.ad != nullptr, rewarded.error);
    check(appOpen.answered, appOpen.ad != nullptr, appOpen.error);
    if (c.fills) {
        EXPECT_TRUE(inter.ad->canShowAd());
        ASSERT_TRUE(inter.ad->responseInfo().has_value());
        // Ads of different formats loaded side by side must still carry distinct response ids.
        EXPECT_NE(inter.ad->responseInfo()->responseId, rewarded.ad->responseInfo()->responseId);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, SandboxLoad,
    ::testing::Values(LoadCase{"Fill", with(1.0f), true, 0, ""},
                      LoadCase{"NoFill", with(0.0f), false, backends::sandbox_errors::kNoFill, "No fill."},
                      // A set error wins over a fill that would have come.
                      LoadCase{"Error", with(1.0f, "Network error.", 2), false, 2, "Network error."}),
    [](const auto& p) { return std::string(p.param.name); });

// The answer comes once the latency has passed in the world's real time, also with the game frozen.
TEST_F(SandboxTest, LoadAnswersAfterItsLatencyInRealTime) {
    AdBehaviour slow;
    slow.loadLatency = 3.0;
    ads.setBehaviour(AdFormat::Rewarded, slow);
    world.setTimeScale(0.0f);
    Loaded<game::RewardedAd> out;
    ads.loadRewardedAd("r", {}, into(out));
    // Brackets the 3.0 s latency: nothing at 2.9 s, an answer by 3.1 s. A time scale of zero stops
    // game time, so a latency counted in game time would never run out.
    world.runSeconds(2.9);
    EXPECT_FALSE(out.answered);
    world.runSeconds(0.2);
    EXPECT_TRUE(out.answered);
    EXPECT_NE(out.ad, nullptr);
}

// Answers due together come in the order they were asked for.
TEST_F(SandboxTest, AnswersDueTogetherComeInTheOrderAsked) {
    std::vector<std::string> order;
    for (const char* unit : {"a", "b", "c"}) {
        // The unit is captured by value, since the loop variable has changed by the time the
        // answers come.
        ads.loadInterstitialAd(unit, {}, [&order, unit](auto, auto) { order.emplace_back(unit); });
    }
    world.runSeconds(1.0);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

// A unit's own behaviour overrides its format's.
TEST_F(SandboxTest, UnitBehaviourOverridesTheFormat) {
    // The format never fills here, so an ad for "lucky" can only come from the unit's own
    // behaviour.
    ads.setBehaviour(AdFormat::Interstitial, with(0.0f));
    ads.setUnitBehaviour("lucky", with(1.0f));
    EXPECT_EQ(loadInterstitial("other"), nullptr);
    EXPECT_NE(loadInterstitial("lucky"), nullptr);
}

// Fill is drawn from the world's seeded source: the same seed gives the same fills, in order.
TEST(SandboxDeterminism, SameSeedSameFills) {
    // Each call builds a fresh world, so the random draws start again from the seed and nothing is
    // left over from an earlier run.
    auto run = [](std::uint64_t seed) {
        rl::WorldOptions o;
        o.seed = seed;
        rl::World world(std::move(o));
        backends::SandboxScheduler scheduler(world);
        backends::SandboxAdNetwork ads(world, scheduler);
        AdBehaviour half;
        half.fillRate = 0.5f;
        half.loadLatency = 0.25;
        ads.setBehaviour(AdFormat::Interstitial, half);
        std::vector<std::pair<std::int64_t, bool>> outcomes;
        for (int i = 0; i < 40; ++i) {
            ads.loadInterstitialAd("i", {}, [&](auto ad, auto) {
                outcomes.emplace_back(world.time().frameCount, ad != nullptr);
            });
            // At 60 frames a second the 0.25 s latency is 15 frames, so asking every 3 frames
            // keeps several loads pending at once and tests their order as well as their fills.
            world.runFrames(3);
        }
        // Lets the last pending loads answer before the outcomes are returned.
        world.runSeconds(1.0);
        return outcomes;
    };
    const auto first = run(42);
    // Without this check, two runs that never answered would compare equal as empty lists.
    EXPECT_EQ(first.size(), 40u);
    EXPECT_EQ(first, run(42));
    const auto fills = std::count_if(first.begin(), first.end(), [](const auto& o) { return o.second; });
    // About 20 of 40 loads should fill at a rate of 0.5. The wide bounds only rule out a rate that
    // is ignored, such as all or none filling.
    EXPECT_GT(fills, 5);
    EXPECT_LT(fills, 35);
}

} // namespace

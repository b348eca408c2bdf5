#include "SandboxFixture.h"

#include <gtest/gtest.h>

namespace {

using adstest::SandboxTest;
using backends::AdBehaviour;
using game::AdFormat;

// Records the events of one full-screen ad, in order.
struct EventLog {
    std::vector<std::string> seen;
    std::optional<game::AdError> failure;

    void listen(game::FullScreenAd& ad) {
        ad.onAdFullScreenContentOpened.add([this] { seen.emplace_back("opened"); });
        ad.onAdImpressionRecorded.add([this] { seen.emplace_back("impression"); });
        ad.onAdPaid.add([this](const game::AdValue&) { seen.emplace_back("paid"); });
        ad.onAdClicked.add([this] { seen.emplace_back("clicked"); });
        ad.onAdFullScreenContentClosed.add([this] { seen.emplace_back("closed"); });
        ad.onAdFullScreenContentFailed.add([this](const game::AdError& e) {
            seen.emplace_back("failed");
            failure = e;
        });
    }
};

// Hears the application go to the background and come back.
class PauseListener : public rl::Component {
public:
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
    std::vector<bool> heard;
};

// A full-screen ad sends the game to the background for as long as it is up, then closes.
TEST_F(SandboxTest, FullScreenAdPausesTheApplicationWhileUp) {
    auto* listener = world.createObject("Listener")->AddComponent<PauseListener>();
    world.frame();
    AdBehaviour b;
    b.displaySeconds = 4.0;
    b.clickThrough = true;
    ads.setBehaviour(AdFormat::Interstitial, b);
    auto ad = loadInterstitial();
    ASSERT_NE(ad, nullptr);
    EventLog log;
    log.listen(*ad);
    ad->show();
    EXPECT_FALSE(world.applicationPaused()); // the code that showed the ad finishes first
    world.runFrames(1);
    EXPECT_TRUE(world.applicationPaused());
    EXPECT_TRUE(ads.fullScreenAdUp());
    ASSERT_EQ(ads.shown().size(), 1u);
    EXPECT_EQ(ads.shown()[0].adUnitId, "inter");
    EXPECT_EQ(ads.shown()[0].format, AdFormat::Interstitial);
    EXPECT_FALSE(ad->canShowAd());

    world.runSeconds(3.9);
    EXPECT_TRUE(world.applicationPaused());
    world.runSeconds(0.2);
    EXPECT_FALSE(world.applicationPaused());
    world.runFrames(3);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"opened", "impression", "paid", "clicked", "closed"}));
    EXPECT_EQ(listener->heard, (std::vector<bool>{true, false}));
    EXPECT_TRUE(ads.shown()[0].closed);
    EXPECT_FALSE(ads.fullScreenAdUp());
}

// An ad once shown can't be shown again: the second show fails and puts nothing up.
TEST_F(SandboxTest, ShownAdCannotBeShownAgain) {
    auto ad = loadInterstitial();
    ASSERT_NE(ad, nullptr);
    ad->show();
    world.runSeconds(6.0);
    EventLog log;
    log.listen(*ad);
    ad->show();
    world.runFrames(3);
    EXPECT_FALSE(world.applicationPaused());
    EXPECT_EQ(ads.shown().size(), 1u);
    EXPECT_EQ(log.seen, std::vector<std::string>{"failed"});
    ASSERT_TRUE(log.failure);
    EXPECT_EQ(log.failure->code, backends::sandbox_errors::kAlreadyShown);
}

// A set show failure: the failed event with its message, no pause, nothing listed as shown.
TEST_F(SandboxTest, ShowFailureReportsItsErrorAndShowsNothing) {
    AdBehaviour b;
    b.showError = "Ad was not ready.";
    b.showErrorCode = 4;
    ads.setBehaviour(AdFormat::Interstitial, b);
    auto ad = loadInterstitial();
    ASSERT_NE(ad, nullptr);
    EventLog log;
    log.listen(*ad);
    ad->show();
    EXPECT_FALSE(world.applicationPaused());
    world.runFrames(3);
    EXPECT_TRUE(ads.shown().empty());
    EXPECT_EQ(log.seen, std::vector<std::string>{"failed"});
    ASSERT_TRUE(log.failure);
    EXPECT_EQ(log.failure->code, 4);
    EXPECT_EQ(log.failure->message, "Ad was not ready.");
    EXPECT_FALSE(ad->canShowAd());
}

// One full-screen ad at a time: a second one fails while the first is up and stays showable.
TEST_F(SandboxTest, SecondFullScreenAdFailsWhileOneIsUp) {
    auto first = loadInterstitial("one");
    auto second = loadInterstitial("two");
    ASSERT_TRUE(first && second);
    EventLog log;
    log.listen(*second);
    first->show();
    second->show();
    world.runSeconds(6.0);
    EXPECT_EQ(log.seen, std::vector<std::string>{"failed"});
    EXPECT_EQ(log.failure->code, backends::sandbox_errors::kAnotherAdShowing);
    EXPECT_TRUE(second->canShowAd());
}

struct RewardCase {
    const char* name;
    bool watchToEnd;
    bool rewarded;
    double closesAfter;
};

class SandboxReward : public SandboxTest, public ::testing::WithParamInterface<RewardCase> {};

// Watched to the end the reward comes before the close; closed early there is no reward.
TEST_P(SandboxReward, RewardOnlyWhenWatchedToTheEnd) {
    const RewardCase& c = GetParam();
    AdBehaviour b;
    b.displaySeconds = 5.0;
    b.earlyCloseSeconds = 2.0;
    b.watchToEnd = c.watchToEnd;
    ads.setBehaviour(AdFormat::Rewarded, b);
    auto ad = loadRewarded();
    ASSERT_NE(ad, nullptr);
    EventLog log;
    log.listen(*ad);
    int rewards = 0;
    ad->show([&](const game::Reward&) {
        ++rewards;
        log.seen.emplace_back("reward");
    });
    world.runSeconds(c.closesAfter - 0.1);
    EXPECT_TRUE(world.applicationPaused());
    world.runSeconds(0.2);
    world.runFrames(3);
    EXPECT_FALSE(world.applicationPaused());
    EXPECT_EQ(rewards, c.rewarded ? 1 : 0);
    ASSERT_FALSE(log.seen.empty());
    EXPECT_EQ(log.seen.back(), "closed");
    if (c.rewarded) {
        EXPECT_EQ(log.seen[log.seen.size() - 2], "reward");
    }
    EXPECT_EQ(ads.shown().at(0).rewardEarned, c.rewarded);
}

INSTANTIATE_TEST_SUITE_P(Viewer, SandboxReward,
                         ::testing::Values(RewardCase{"WatchesToTheEnd", true, true, 5.0},
                                           RewardCase{"ClosesEarly", false, false, 2.0}),
                         [](const auto& p) { return std::string(p.param.name); });

// A destroyed ad says nothing more, though it was up.
TEST_F(SandboxTest, DestroyedAdRaisesNoEvents) {
    auto ad = loadInterstitial();
    ASSERT_NE(ad, nullptr);
    EventLog log;
    log.listen(*ad);
    ad->show();
    ad->destroy();
    world.runSeconds(6.0);
    EXPECT_TRUE(log.seen.empty());
    EXPECT_FALSE(world.applicationPaused()); // the game still comes back
}

} // namespace

#include "SandboxFixture.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using adstest::SandboxTest;
using game::AdFormat;

// Where every answer and event of one run came from.
class SandboxThreads : public SandboxTest {
protected:
    void note() { threads.push_back(std::this_thread::get_id()); }

    // A start, a load, a show with its reward and close, a banner load: every kind of answer.
    void playEverything() {
        ads.initialize([this](const game::InitializationStatus&) { note(); });
        ads.loadRewardedAd("r", {}, [this](std::shared_ptr<game::RewardedAd> ad, auto) {
            note();
            rewarded = std::move(ad);
        });
        auto banner = ads.createBannerView("b", game::AdSize::anchoredAdaptive(720), game::AdPosition::Top);
        banner->onBannerAdLoaded.add([this] { note(); });
        banner->loadAd({});
        world.runSeconds(1.0);
        ASSERT_NE(rewarded, nullptr);
        rewarded->onAdFullScreenContentOpened.add([this] { note(); });
        rewarded->onAdFullScreenContentClosed.add([this] { note(); });
        rewarded->show([this](const game::Reward&) { note(); });
        world.runSeconds(6.0);
    }

    std::vector<std::thread::id> threads;
    std::shared_ptr<game::RewardedAd> rewarded;
};

TEST_F(SandboxThreads, WithTheOptionEveryEventComesOnTheMainThread) {
    ads.setRaiseAdEventsOnMainThread(true);
    playEverything();
    ASSERT_EQ(threads.size(), 6u);
    for (const auto id : threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

// As a phone's SDK does: without the option, answers come on the network's own thread, and the
// main-thread executor brings work back to the main thread during the next frame.
TEST_F(SandboxThreads, WithoutTheOptionEventsComeOnTheNetworksThread) {
    playEverything();
    ASSERT_EQ(threads.size(), 6u);
    for (const auto id : threads) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
    std::thread::id ranOn;
    std::int64_t ranInFrame = -1;
    ads.loadInterstitialAd("i", {}, [&](auto, auto) {
        ads.executeInUpdate([&] {
            ranOn = std::this_thread::get_id();
            ranInFrame = world.time().frameCount;
        });
    });
    const std::int64_t before = world.time().frameCount;
    world.runSeconds(1.0);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_GT(ranInFrame, before);
}

// Consent answers always come on the main thread.
TEST_F(SandboxThreads, ConsentAnswersComeOnTheMainThread) {
    consent.behaviour.status = game::ConsentStatus::Required;
    consent.update({}, [this](auto) {
        note();
        consent.loadAndShowConsentFormIfRequired([this](auto) { note(); });
    });
    world.runSeconds(3.0);
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    EXPECT_EQ(threads[1], std::this_thread::get_id());
}

} // namespace

#include "SandboxFixture.h"

#include <gtest/gtest.h>

// The sandbox with a player at the window: full-screen ads and consent forms wait for the player's
// buttons, and the buttons send the same events a viewer's own choices send headless.
namespace {

using adstest::SandboxTest;
using backends::AdBehaviour;
using game::AdFormat;
using game::ConsentStatus;

struct PlayerCase {
    const char* name;
    AdFormat format;
    double closeAfter; // seconds the player waits before closing
    bool rewardEarned;
};

class SandboxPlayer : public SandboxTest, public ::testing::WithParamInterface<PlayerCase> {};

// The ad stays up, past its length too, until the player closes it; a rewarded ad closed after its
// length earns the reward, one closed before does not.
TEST_P(SandboxPlayer, AdStaysUpUntilThePlayerClosesIt) {
    const PlayerCase& c = GetParam();
    ads.setInteractive(true);
    AdBehaviour b;
    b.displaySeconds = 0.3;
    b.earlyCloseSeconds = 0.1;
    b.clickThrough = true; // a viewer's own click; the player's taps replace it
    ads.setBehaviour(c.format, b);
    int rewards = 0, clicks = 0, closed = 0;
    std::shared_ptr<game::FullScreenAd> held; // the game holds the ad while it is up
    if (c.format == AdFormat::Rewarded) {
        auto ad = loadRewarded();
        ASSERT_NE(ad, nullptr);
        held = ad;
        ad->onAdClicked.add([&] { ++clicks; });
        ad->onAdFullScreenContentClosed.add([&] { ++closed; });
        ad->show([&](const game::Reward&) { ++rewards; });
    } else {
        auto ad = loadInterstitial();
        ASSERT_NE(ad, nullptr);
        held = ad;
        ad->onAdClicked.add([&] { ++clicks; });
        ad->onAdFullScreenContentClosed.add([&] { ++closed; });
        ad->show();
    }
    world.runSeconds(0.05);
    ASSERT_TRUE(ads.fullScreenView());
    EXPECT_TRUE(ads.fullScreenAdUp());
    EXPECT_TRUE(world.applicationPaused());
    EXPECT_EQ(ads.fullScreenView()->format, c.format);
    EXPECT_FALSE(ads.closeFullScreenAd()) << "the close button comes after 0.1 s";
    EXPECT_TRUE(ads.clickFullScreenAd());
    EXPECT_FALSE(ads.clickFullScreenAd()); // one click an ad
    world.runSeconds(c.closeAfter - 0.05);
    EXPECT_TRUE(ads.closeFullScreenAd());
    world.runFrames(3);
    EXPECT_FALSE(ads.fullScreenView());
    EXPECT_FALSE(ads.fullScreenAdUp());
    EXPECT_FALSE(world.applicationPaused());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(rewards, c.rewardEarned ? 1 : 0);
    ASSERT_EQ(ads.shown().size(), 1u);
    EXPECT_EQ(ads.shown()[0].rewardEarned, c.rewardEarned);
    EXPECT_FALSE(ads.closeFullScreenAd()); // nothing up any more
}

INSTANTIATE_TEST_SUITE_P(Formats, SandboxPlayer,
                         ::testing::Values(PlayerCase{"Interstitial", AdFormat::Interstitial, 5.0, false},
                                           PlayerCase{"RewardedWatched", AdFormat::Rewarded, 0.4, true},
                                           PlayerCase{"RewardedClosedEarly", AdFormat::Rewarded, 0.2, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Headless the ad still closes itself when its viewer is done.
TEST_F(SandboxTest, WithoutAPlayerTheAdClosesItself) {
    AdBehaviour b;
    b.displaySeconds = 1.0;
    ads.setBehaviour(AdFormat::Interstitial, b);
    auto ad = loadInterstitial();
    ASSERT_NE(ad, nullptr);
    ad->show();
    world.runSeconds(0.5);
    EXPECT_TRUE(ads.fullScreenView());
    EXPECT_TRUE(ads.fullScreenAdUp());
    world.runSeconds(0.7);
    EXPECT_FALSE(ads.fullScreenAdUp());
    EXPECT_FALSE(ads.fullScreenView());
}

struct FormCase {
    const char* name;
    ConsentStatus pressed;
};

class SandboxPlayerForm : public SandboxTest, public ::testing::WithParamInterface<FormCase> {};

// The consent form waits for the player however long they take, and leaves their choice.
TEST_P(SandboxPlayerForm, FormWaitsForTheButton) {
    consent.interactive = true;
    consent.behaviour.status = ConsentStatus::Required;
    consent.behaviour.choice = ConsentStatus::Obtained; // what a viewer would pick; the player decides
    consent.behaviour.formSeconds = 0.5;
    consent.update({}, {});
    world.runSeconds(1.0);
    bool answered = false;
    consent.loadAndShowConsentFormIfRequired([&](std::optional<game::FormError> e) {
        answered = true;
        EXPECT_FALSE(e);
    });
    world.runSeconds(10.0);
    EXPECT_FALSE(answered);
    ASSERT_TRUE(consent.openForm());
    EXPECT_FALSE(consent.openForm()->privacyOptions);
    EXPECT_TRUE(consent.answerForm(GetParam().pressed));
    EXPECT_FALSE(consent.openForm());
    EXPECT_FALSE(consent.answerForm(ConsentStatus::Obtained));
    world.runFrames(3);
    EXPECT_TRUE(answered);
    EXPECT_EQ(consent.consentStatus(), GetParam().pressed);
    EXPECT_EQ(consent.formsShown(), 1);

    bool privacyAnswered = false;
    consent.showPrivacyOptionsForm([&](std::optional<game::FormError>) { privacyAnswered = true; });
    ASSERT_TRUE(consent.openForm());
    EXPECT_TRUE(consent.openForm()->privacyOptions);
    EXPECT_TRUE(consent.answerForm(ConsentStatus::Obtained));
    world.runFrames(3);
    EXPECT_TRUE(privacyAnswered);
    EXPECT_EQ(consent.consentStatus(), ConsentStatus::Obtained);
}

INSTANTIATE_TEST_SUITE_P(Choices, SandboxPlayerForm,
                         ::testing::Values(FormCase{"Consents", ConsentStatus::Obtained},
                                           FormCase{"ClosesUndecided", ConsentStatus::Required}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace

// The ads manager's start: consent gathering, the SDK's start on the configuration, the banners.
#include "AdsManagerFixture.h"

#include <gmock/gmock.h>

namespace adstest {
namespace {

using game::ConsentStatus;

// Checks what the ads manager does from its first frame to its banners: it asks for consent, holds
// the time scale at 0 while a form is up, and at the hand-over of the configuration by arrive()
// requests banners and splash if consent allows. Consent behaviour has to be set before the world
// first runs, and ad behaviour and configuration before arrive(), since each is read on the way.
// The later tests call the manager and the consent controller directly for showing and hiding
// banners, quality levels and the restart of the loading bar.
struct ConsentCase {
    const char* name;
    ConsentStatus status;
    std::string updateError;
    std::string formError;
    // Counts only where a form is really shown; cases without one carry a value that has no
    // effect.
    double formSeconds;
    // The status the form leaves behind when it closes. Equal to Required it stands for a form
    // closed without an answer.
    ConsentStatus choice;
    bool frozenDuringForm;  // the time scale is held at 0 while the form is up
    bool gathered;          // the per-frame check has seen gathering complete
    bool bannersAtSdkStart; // consent lets the SDK's start request the banners and the splash
};

class ConsentFlow : public AdsManagerTest, public ::testing::WithParamInterface<ConsentCase> {};

TEST_P(ConsentFlow, HoldsTheGameOnlyWhileTheFormIsUpAndGatesTheBannersAtSdkStart) {
    const ConsentCase& c = GetParam();
    // All of the behaviour is set before the first run below, because that run already sends the
    // consent request.
    consent.behaviour.status = c.status;
    consent.behaviour.updateError = c.updateError;
    consent.behaviour.formError = c.formError;
    consent.behaviour.formSeconds = c.formSeconds;
    consent.behaviour.choice = c.choice;
    world.runSeconds(1.0); // the manager's first run has asked for consent
    EXPECT_EQ(consent.lastRequest().debugSettings.debugGeography, game::DebugGeography::Eea);
    EXPECT_FALSE(consent.lastRequest().tagForUnderAgeOfConsent);
    // One second in, a form of 0.5 s has closed and one of 3.0 s is still up, so only the latter
    // finds the game frozen.
    EXPECT_FLOAT_EQ(world.timeScale(), c.frozenDuringForm ? 0.0f : 1.0f);
    arrive();
    // Outlasts the longest form, 3.0 s, so the time scale must be back at 1 in every case.
    world.runSeconds(4.0);
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
    EXPECT_EQ(consentController->gathered, c.gathered);
    EXPECT_FALSE(consentController->isInitializing);
    // Two banners, home and gameplay, or none. The count is taken after the form has closed, so
    // consent that comes late doesn't make up for the banners skipped at the SDK's start.
    EXPECT_EQ(network.banners().size(), c.bannersAtSdkStart ? 2u : 0u);
    EXPECT_EQ(manager->splashRequested, c.bannersAtSdkStart);
    EXPECT_TRUE(welcomeBackAd->activeSelf()); // whatever the consent
}

// FormError and UpdateError carry Obtained as their choice, yet expect no banners: without a form
// the choice is not taken over. They differ in gathered, since a failed form still ends the
// gathering and a failed update doesn't count as one.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ConsentFlow,
    ::testing::Values(ConsentCase{"NotRequired", ConsentStatus::NotRequired, "", "", 2.0,
                                  ConsentStatus::Obtained, false, true, true},
                      ConsentCase{"ObtainedBeforeTheSdkStarts", ConsentStatus::Required, "", "", 0.5,
                                  ConsentStatus::Obtained, false, true, true},
                      // The SDK starts while the form is still up: no banners, no splash from its start.
                      ConsentCase{"ObtainedAfterTheSdkStarts", ConsentStatus::Required, "", "", 3.0,
                                  ConsentStatus::Obtained, true, true, false},
                      // The form can't be shown: the game must not stand still for ever.
                      ConsentCase{"FormError", ConsentStatus::Required, "", "form unavailable", 2.0,
                                  ConsentStatus::Obtained, false, true, false},
                      // Closed without an answer: consent not given, and the game goes on.
                      ConsentCase{"DismissedUndecided", ConsentStatus::Required, "", "", 0.5,
                                  ConsentStatus::Required, false, true, false},
                      ConsentCase{"UpdateError", ConsentStatus::Required, "no answer", "", 2.0,
                                  ConsentStatus::Obtained, false, false, false}),
    [](const ::testing::TestParamInfo<ConsentCase>& p) { return std::string(p.param.name); });

TEST_F(AdsManagerTest, WhileTheFormIsUpTheTimeScaleIsForcedToZeroEveryFrame) {
    consent.behaviour.status = ConsentStatus::Required;
    consent.behaviour.formSeconds = 2.0;
    world.runSeconds(0.5);
    // Plays the part of other game code that sets the time scale while the form is up; one frame
    // later it must be 0 again.
    world.setTimeScale(1.0f);
    world.runFrames(1);
    EXPECT_FLOAT_EQ(world.timeScale(), 0.0f);
    // About 3.0 s in all, past the form's 2 s. The single form counted below shows that the check
    // run each frame doesn't open another.
    world.runSeconds(2.5);
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
    EXPECT_EQ(consent.formsShown(), 1);
}

TEST_F(AdsManagerTest, WithoutANetworkConsentIsNotGatheredAndTriedAgainAtTheHandOver) {
    world.facilities().application.internetReachability = rl::NetworkReachability::NotReachable;
    std::optional<std::string> answer;
    // The answer comes inside the call: no frame runs before it is checked.
    consentController->GatherConsent([&](std::optional<std::string> e) { answer = std::move(e); });
    EXPECT_EQ(answer, std::optional<std::string>("No internet connection."));
    EXPECT_TRUE(logged("No internet connection. Cannot gather consent."));
    // A flag left set would make the next attempt end in the "already in progress" warning.
    EXPECT_FALSE(consentController->isInitializing);
    world.facilities().application.internetReachability =
        rl::NetworkReachability::ReachableViaCarrierDataNetwork;
    // The network is back before this, so the gathering done on the way goes through and the
    // controller reports it as shown.
    arrive();
    EXPECT_TRUE(consentController->shown);
    EXPECT_TRUE(logged("Consent information updated."));
}

TEST_F(AdsManagerTest, ASecondGatheringWhileOneIsUnderWayOnlyWarns) {
    // One frame is enough to start the gathering and too few to finish it, which the assertion
    // makes sure of.
    world.runFrames(1); // the first run's gathering is under way
    ASSERT_TRUE(consentController->isInitializing);
    bool answered = false;
    consentController->GatherConsent([&](const std::optional<std::string>&) { answered = true; });
    EXPECT_TRUE(logged("Consent initialization is already in progress."));
    // Time enough for the first gathering to end, as the next test shows. The second callback is
    // dropped, not kept for that moment.
    world.runSeconds(1.0);
    EXPECT_FALSE(answered);
}

TEST_F(AdsManagerTest, GatheredOutsideTheFirstSceneOnlyTheFlagAndTheTimeScaleChange) {
    // Without a loaded first scene only the flag and the time scale change.
    world.runSeconds(1.0);
    EXPECT_TRUE(consentController->gathered);
    // Finished consent doesn't request the splash by itself; in ConsentFlow that takes arrive() as
    // well.
    EXPECT_FALSE(manager->splashRequested);
}

// ---- Banners ----

TEST_F(AdsManagerTest, TheBannerShownFollowsThePlaceOfTheGameWithOneLineEachTime) {
    arrive();
    ASSERT_TRUE(manager->isBannerLoaded);
    // Drops the lines written on arrival, so the counts below belong to the two calls that follow.
    log->clear();
    manager->ShowBannerAd();
    manager->ShowBannerAd();
    // The second call isn't skipped for a banner already up: two calls write two show lines, with
    // one hide line between them.
    EXPECT_EQ(countLogged("show Banner home"), 2u);
    EXPECT_EQ(countLogged("Hide Banner home"), 1u);
    // This flag alone picks the banner; the next ShowBannerAd also takes the home banner down.
    manager->isGamePlay = true;
    manager->ShowBannerAd();
    EXPECT_TRUE(logged("show Banner gameplay"));
    // Gathered in the order the banners were made, home first and gameplay second.
    std::vector<bool> visible;
    for (const backends::BannerState& b : network.banners()) {
        visible.push_back(b.visible);
    }
    EXPECT_THAT(visible, ::testing::ElementsAre(false, true)); // home hidden, gameplay shown
    manager->HideBannerAd();
    EXPECT_FALSE(manager->isBannerVisible);
    EXPECT_TRUE(logged("Hide Banner GamePlay"));
}

TEST_F(AdsManagerTest, AMissingBannerIsNeverMadeAndShowsNothingWhereItBelongs) {
    auto config = allOn();
    // Changed before arrive(), which makes the banners from the configuration.
    config->monetization.admob.ads.Banner_Ads.Banner_Adaptive_GamePlay.enabled = false;
    arrive(config);
    // An assertion that ends the test, because the next line reads the first element.
    ASSERT_EQ(network.banners().size(), 1u);
    EXPECT_EQ(network.banners()[0].adUnitId, "banner-home");
    manager->isGamePlay = true;
    log->clear();
    // In gameplay, with only the home banner made: it must not stand in for the missing one.
    manager->ShowBannerAd();
    EXPECT_FALSE(manager->isBannerVisible);
    EXPECT_FALSE(logged("show Banner gameplay"));
}

TEST_F(AdsManagerTest, ABannerThatFailsToLoadIsNeverShown) {
    // Set before arrive(), whose banner requests then all fail to fill.
    setBehaviour(game::AdFormat::Banner, [](backends::AdBehaviour& b) { b.fillRate = 0.0f; });
    arrive();
    EXPECT_FALSE(manager->isBannerLoaded);
    manager->ShowBannerAd();
    EXPECT_FALSE(manager->isBannerVisible);
}

TEST_F(AdsManagerTest, EachMenuStartMakesOneMoreRectangleAndTheLastOneIsShown) {
    arrive();
    // Each call makes a new rectangle and doesn't reuse the last, so two calls leave two in the
    // network's list.
    manager->RequestRectBannerAd(game::AdPosition::TopRight);
    manager->RequestRectBannerAd(game::AdPosition::TopRight);
    world.runSeconds(1.0);
    manager->ShowRectBannerAd();
    std::vector<bool> rects;
    for (const backends::BannerState& b : network.banners()) {
        // The list also holds the home and gameplay banners, so the rectangles are picked out by
        // their ad unit.
        if (b.adUnitId == "banner-rect") {
            EXPECT_EQ(b.size.kind, game::AdSize::Kind::MediumRectangle);
            rects.push_back(b.visible);
        }
    }
    // Fixes the number too: exactly two, so arrive() has made none of its own, and just the later
    // one is visible.
    EXPECT_THAT(rects, ::testing::ElementsAre(false, true));
}

TEST_F(AdsManagerTest, WithoutAConfigurationNoBannerIsMade) {
    // No arrive() here: all four calls must cope with a manager that has no configuration.
    manager->RequestBannerAd();
    manager->RequestRectBannerAd(game::AdPosition::TopRight);
    manager->ShowBannerAd();
    manager->ShowRectBannerAd();
    world.runSeconds(1.0);
    EXPECT_TRUE(network.banners().empty());
}

struct QualityCase {
    int qualityNo;
    int memory;
    int quality;       // the engine's quality level after the call (it starts at 1)
    float sensitivity; // the on-screen buttons' sensitivity after the call (it starts at 3.5)
};

class QualityChangeTest : public AdsManagerTest, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(QualityChangeTest, TopQualityNeedsTheMemoryAndTwoOnlyTouchesTheButtons) {
    const QualityCase& c = GetParam();
    world.facilities().device.setSystemMemorySize(c.memory);
    // Quality and sensitivity are put at known values in each case, so "unchanged" can be told
    // from "set"; the settings object is shared and could still hold the last case's value.
    world.facilities().quality.SetQualityLevel(1);
    game::VehicleSettings::instance().buttonSensitivity = 3.5f;
    manager->QualityChange(c.qualityNo);
    EXPECT_EQ(world.facilities().quality.GetQualityLevel(), c.quality);
    EXPECT_FLOAT_EQ(game::VehicleSettings::instance().buttonSensitivity, c.sensitivity);
}

// Level 6 needs a memory size of at least 1800: at 1799 nothing changes, at 1800 the quality
// becomes 6 and the sensitivity 3.0. Number 2 sets the sensitivity to 5.0 and leaves the quality
// at 1; number 3 touches neither.
INSTANTIATE_TEST_SUITE_P(Cases, QualityChangeTest,
                         ::testing::Values(QualityCase{6, 1799, 1, 3.5f}, QualityCase{6, 1800, 6, 3.0f},
                                           QualityCase{2, 4096, 1, 5.0f}, QualityCase{3, 4096, 1, 3.5f}));

} // namespace
} // namespace adstest

namespace adstest {
namespace {

struct LoadingTimerCase {
    const char* text;
    // Null picks the other branch of the test: no restart, and a message that quotes the text.
    const char* line; // the restart's log line, or none
};

class LoadingRestart : public AdsManagerTest, public ::testing::WithParamInterface<LoadingTimerCase> {};

TEST_P(LoadingRestart, TheConfiguredTimeRestartsTheBarOnlyWhenItIsANumber) {
    rl::GameObject* panel = world.createObject("LoadingPanel");
    panel->SetActive(false);
    // The helper sits on a panel that is switched off, and RestartLoad must still reach it through
    // this pointer.
    consentController->instance = panel->AddComponent<game::Helper>();
    auto config = allOn();
    config->monetization.splash_loading_timer = GetParam().text;
    // Set directly and not through arrive(), so the log lines come from the call below and not
    // from a whole start.
    manager->configData = config;
    consentController->RestartLoad();
    if (GetParam().line) {
        EXPECT_TRUE(logged(GetParam().line));
    } else {
        // Meant for "5s": a parser that stopped at the first letter would read 5 and restart the
        // bar.
        EXPECT_EQ(countLogged("Loading Restarted5"), 0u);
        EXPECT_TRUE(log->contains(std::string("splash_loading_timer \"") + GetParam().text +
                                  "\" is not a number; the loading bar goes on as it is"));
    }
}

// The whole text has to be a number. Fractions count, and the log line shows them as they were,
// 2.5 and not 2.
INSTANTIATE_TEST_SUITE_P(Texts, LoadingRestart,
                         ::testing::Values(LoadingTimerCase{"5", "Loading Restarted5"},
                                           LoadingTimerCase{"2.5", "Loading Restarted2.5"},
                                           LoadingTimerCase{"soon", nullptr}, LoadingTimerCase{"5s", nullptr},
                                           LoadingTimerCase{"", nullptr}));

// A negative loading time would end the bar before it began: it is the configuration's fault, told with
// where the configuration came from, and the bar goes on.
TEST_F(AdsManagerTest, ANegativeLoadingTimeIsAConfigurationErrorAndTheBarGoesOn) {
    rl::GameObject* panel = world.createObject("LoadingPanel");
    panel->SetActive(false);
    consentController->instance = panel->AddComponent<game::Helper>();
    auto config = allOn();
    // Reads as a valid number, so it passes the check that "soon" fails and needs the one for the
    // sign.
    config->monetization.splash_loading_timer = "-4";
    // The error message opens with this text, which lets a reader of the log find the
    // configuration at fault.
    config->origin = "Remote ad configuration \"Ads_Handler_V_28\" from \"config/remote_config.json\"";
    manager->configData = config;
    consentController->RestartLoad();
    // The error must replace the restart, not just go along with it.
    EXPECT_EQ(countLogged("Loading Restarted-4"), 0u);
    EXPECT_TRUE(log->contains(
        "Remote ad configuration \"Ads_Handler_V_28\" from \"config/remote_config.json\": "
        "monetization.splash_loading_timer \"-4\" is negative; the loading bar goes on as it is"));
}

} // namespace
} // namespace adstest

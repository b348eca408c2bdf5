// Interstitials: loaded ahead, shown behind the 2 s cover on real time, and the way back.
#include "AdsManagerFixture.h"

namespace adstest {
namespace {

using game::AdFormat;
using game::InterstitialPlacements;

// Shorthands for requesting an interstitial, with Interstitial_Pause as the usual placement. The
// members are public because the case table below calls them through an Interstitials&, which a
// protected member would not allow from a test's derived class.
class Interstitials : public AdsManagerTest {
public:
    static constexpr InterstitialPlacements kPause = InterstitialPlacements::Interstitial_Pause;

    void request(InterstitialPlacements p = kPause, bool showAtload = false) {
        manager->RequestInterstitialAd(p, manager->interstitialUnitId(p), showAtload);
    }
    void requestAndLoad(InterstitialPlacements p = kPause) {
        request(p);
        // Long enough for the sandbox to answer the load; without this the request would still be
        // open when the test goes on.
        world.runSeconds(1.0);
    }
};

TEST_F(Interstitials, TheCoverHoldsTheGameForTwoRealSecondsThenTheAdAndTheWayBack) {
    arrive();
    requestAndLoad();
    EXPECT_TRUE(logged("Ads_Logs Interstitial_Pause Requested"));
    manager->ShowInterstitialAd(kPause);
    EXPECT_TRUE(logged("Ads_Logs Interstitial_Pause Showing"));
    EXPECT_TRUE(cover->activeSelf());
    world.runFrames(1);
    EXPECT_TRUE(coming->activeSelf());
    EXPECT_FLOAT_EQ(world.timeScale(), 0.0f);
    // One frame and 1.9 s make about 1.92 s, just short of the cover's 2 s; the next 0.2 s go past
    // it. The time scale is 0 meanwhile, so a wait on game time would never end.
    world.runSeconds(1.9);
    EXPECT_EQ(shownCount(AdFormat::Interstitial), 0u);
    EXPECT_FLOAT_EQ(world.timeScale(), 0.0f);
    world.runSeconds(0.2);
    ASSERT_EQ(shownCount(AdFormat::Interstitial), 1u);
    // The id comes from the fixture's configuration, which shows that the ad belongs to the
    // placement asked for.
    EXPECT_EQ(network.shown()[0].adUnitId, "inter-pause");
    EXPECT_TRUE(manager->isPlayingInterstitial);
    EXPECT_FALSE(coming->activeSelf());
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
    world.runSeconds(2.0);
    EXPECT_FALSE(welcome->activeSelf()); // the manager's own ad sent the game away: no welcome panel
    runUntilCoverGone();
    EXPECT_FALSE(cover->activeSelf());
    EXPECT_FALSE(manager->isPlayingInterstitial);
    EXPECT_FALSE(welcome->activeSelf());
    // Shown ads are spent: the next request loads a new one.
    log->clear();
    requestAndLoad();
    EXPECT_TRUE(logged("Ads_Logs Interstitial_Pause Requested"));
}

TEST_F(Interstitials, ShowsThatCannotBeServedReturnAtOnce) {
    // Each case sets up one reason for ShowInterstitialAd to do nothing. With a null line the
    // refusal must also be silent.
    struct Case {
        const char* name;
        std::function<void(Interstitials&)> setUp;
        const char* line; // the one line written, or none
    };
    const std::vector<Case> cases = {
        {"not loaded", [](Interstitials&) {}, "Ads_Logs Interstitial_Pause Not Loaded"},
        {"no fill",
         [](Interstitials& t) {
             t.setBehaviour(AdFormat::Interstitial, [](backends::AdBehaviour& b) { b.fillRate = 0.0f; });
             t.requestAndLoad();
         },
         "Ads_Logs Interstitial_Pause Not Loaded"},
        {"placement off",
         [](Interstitials& t) {
             auto config = allOn();
             config->monetization.admob.ads.Interstitial_Ads.Interstitial_Pause.enabled = false;
             t.manager->configData = config;
             t.requestAndLoad();
         },
         nullptr},
        {"ad-free",
         [](Interstitials& t) {
             t.requestAndLoad();
             t.store.SetInt("removeads", 1);
         },
         nullptr},
        {"another playing",
         [](Interstitials& t) {
             t.requestAndLoad();
             t.manager->isPlayingInterstitial = true;
         },
         nullptr},
    };
    arrive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->configData = allOn();
        manager->isPlayingInterstitial = false;
        store.SetInt("removeads", 0);
        c.setUp(*this);
        // Cleared after the set-up, so that lines written by its request don't count against the
        // show.
        log->clear();
        manager->ShowInterstitialAd(kPause);
        // Longer than the 2 s cover, so an ad that was started by mistake would have been shown by
        // now.
        world.runSeconds(3.0);
        EXPECT_EQ(shownCount(AdFormat::Interstitial), 0u);
        EXPECT_FALSE(cover->activeSelf());
        if (c.line) {
            EXPECT_TRUE(logged(c.line));
            EXPECT_EQ(log->size(), 1u);
        } else {
            EXPECT_EQ(log->size(), 0u);
        }
    }
}

TEST_F(Interstitials, AdFreeIsExactlyOne) {
    arrive();
    // Any value but 1 leaves ads on, so 2 still lets the request through.
    store.SetInt("removeads", 2);
    requestAndLoad();
    EXPECT_TRUE(logged("Ads_Logs Interstitial_Pause Requested"));
    store.SetInt("removeads", 1);
    log->clear();
    // Another placement is used, so the silence can't come from the ad already loaded for
    // Interstitial_Pause.
    request(InterstitialPlacements::Interstitial_Home_Drive_Button);
    EXPECT_EQ(log->size(), 0u);
}

TEST_F(Interstitials, BlockedWhenTheCoverEndsTheAdStaysForTheNextShow) {
    arrive();
    requestAndLoad();
    manager->ShowInterstitialAd(kPause);
    world.runSeconds(1.0);
    // Set one second into the cover: the show was allowed to begin, and the block is met only when
    // the cover ends, at 2 s.
    manager->stopInter = true;
    world.runSeconds(1.2);
    EXPECT_EQ(shownCount(AdFormat::Interstitial), 0u);
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
    runUntilCoverGone(1.0);
    EXPECT_FALSE(cover->activeSelf());
    manager->stopInter = false;
    log->clear();
    // No new request is made in between, so this can only succeed with the ad that was held back.
    manager->ShowInterstitialAd(kPause);
    EXPECT_TRUE(logged("Ads_Logs Interstitial_Pause Showing"));
    world.runSeconds(2.1);
    EXPECT_EQ(shownCount(AdFormat::Interstitial), 1u);
}

TEST_F(Interstitials, ShowAtLoadShowsOnceTheAdIsThere) {
    arrive();
    request(kPause, true); // empty: shows when the load answers
    // The load answers between 0.3 s and 0.8 s after the request; the cover must wait for it.
    world.runSeconds(0.3);
    EXPECT_FALSE(cover->activeSelf());
    world.runSeconds(0.5);
    EXPECT_TRUE(cover->activeSelf());
    world.runSeconds(2.2);
    EXPECT_EQ(shownCount(AdFormat::Interstitial), 1u);
    runUntilCoverGone();

    requestAndLoad(InterstitialPlacements::Interstitial_Home_Drive_Button);
    request(InterstitialPlacements::Interstitial_Home_Drive_Button, true); // ready: at once
    // Checked without running a frame: with an ad ready, the request itself raises the cover.
    EXPECT_TRUE(cover->activeSelf());
}

TEST_F(Interstitials, TheSplashIsRequestedOncePerRun) {
    // Set before arrive(), which runs the time in which consent is answered.
    consent.behaviour.status = game::ConsentStatus::NotRequired;
    arrive(); // the SDK's start requests it
    EXPECT_TRUE(manager->splashRequested);
    manager->RequestSplash();
    manager->RequestSplash();
    world.runSeconds(1.0);
    // One line in all, although the start of the SDK and two direct calls each ask for the splash.
    EXPECT_EQ(countLogged("Ads_Logs Interstitial_Splash Requested"), 1u);
}

// The SDK reports the ready ad could not be shown: the cover must not stay up with the game believing
// an ad is playing.
TEST_F(Interstitials, AnAdThatFailsToShowClosesTheCoverAsACloseWould) {
    setBehaviour(AdFormat::Interstitial, [](backends::AdBehaviour& b) { b.showError = "renderer lost"; });
    arrive();
    requestAndLoad();
    manager->ShowInterstitialAd(kPause);
    world.runSeconds(2.1);
    // The short limit matters: no ad is on screen whose closing could be waited for, so the cover
    // has to go by itself.
    runUntilCoverGone(1.0);
    EXPECT_FALSE(cover->activeSelf());
    EXPECT_FALSE(manager->isPlayingInterstitial);
    EXPECT_FALSE(manager->appShowingAd);
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
    EXPECT_TRUE(logged("Ads_Logs Interstitial_Pause Failed to show: renderer lost"));
}

TEST_F(Interstitials, BeforeTheConfigurationNothingLoadsOrShows) {
    // arrive() is left out on purpose, so the manager has no configuration. The log is cleared
    // after this second to drop what start-up wrote.
    world.runSeconds(1.0);
    log->clear();
    request();
    manager->ShowInterstitialAd(kPause);
    world.runSeconds(3.0);
    EXPECT_FALSE(cover->activeSelf());
    EXPECT_EQ(log->size(), 0u);
    EXPECT_TRUE(network.shown().empty());
}

TEST_F(Interstitials, WithinASecondOfComingBackTheCoverComesAndGoesWithoutAnAd) {
    arrive();
    requestAndLoad();
    // Leaving and returning without an ad of the manager's own raises the welcome panel and sets
    // stopInter, which blocks the ad at the end of the cover.
    world.setApplicationPaused(true);
    EXPECT_TRUE(welcome->activeSelf()); // the player left on their own
    world.setApplicationPaused(false);
    manager->ShowInterstitialAd(kPause);
    world.runSeconds(2.1);
    EXPECT_EQ(shownCount(AdFormat::Interstitial), 0u);
    runUntilCoverGone(1.0);
    // The second after the return passes on game time, which stood still under the cover.
    EXPECT_TRUE(manager->stopInter);
    world.runSeconds(1.0);
    EXPECT_FALSE(manager->stopInter);
    // The panel closes at once, but welcomeBackAd follows only after a delay, which is over within
    // 0.6 s.
    manager->WelcomeBack();
    EXPECT_FALSE(welcome->activeSelf());
    EXPECT_FALSE(welcomeBackAd->activeSelf());
    world.runSeconds(0.6);
    EXPECT_TRUE(welcomeBackAd->activeSelf());
}

} // namespace
} // namespace adstest

// Leaving the game and coming back (the welcome panel, the one-second block, the manager's own ads
// told apart), the app-open format on the sandbox network, and the Returner's freeze.
#include "AdsManagerFixture.h"
#include "ads/Returner.h"

namespace adstest {
namespace {

using game::AdFormat;

class WelcomeBack : public AdsManagerTest {
public:
    void loadAppOpen() {
        manager->LoadAppOpenAd();
        world.runSeconds(1.0);
    }
};

TEST_F(WelcomeBack, TheBlockLastsOneSecondOfGameTimeAfterEveryReturn) {
    arrive();
    manager->RequestRectBannerAd(game::AdPosition::TopRight);
    manager->ShowRectBannerAd();
    world.runSeconds(1.0);
    ASSERT_TRUE(network.lastBanner("banner-rect")->visible);
    world.setApplicationPaused(true);
    EXPECT_TRUE(welcome->activeSelf());
    EXPECT_FALSE(network.lastBanner("banner-rect")->visible);
    world.setApplicationPaused(false);
    EXPECT_TRUE(manager->stopInter);
    world.runSeconds(0.9);
    EXPECT_TRUE(manager->stopInter);
    world.runSeconds(0.2);
    EXPECT_FALSE(manager->stopInter);
    EXPECT_TRUE(welcome->activeSelf()); // up until the player continues
}

TEST_F(WelcomeBack, ALeaveCausedByTheManagersOwnAdBringsNoPanel) {
    arrive();
    manager->RequestInterstitialAd(game::InterstitialPlacements::Interstitial_Pause, "inter-pause", true);
    world.runSeconds(3.0); // loaded, covered 2 s, shown: the sandbox sends the game away
    ASSERT_EQ(shownCount(AdFormat::Interstitial), 1u);
    EXPECT_TRUE(world.applicationPaused());
    world.runSeconds(7.0); // closed, back
    EXPECT_FALSE(world.applicationPaused());
    EXPECT_FALSE(welcome->activeSelf());
    EXPECT_FALSE(manager->appShowingAd);
    // The next leave is the player's own again.
    world.setApplicationPaused(true);
    EXPECT_TRUE(welcome->activeSelf());
    world.setApplicationPaused(false);
}

TEST_F(WelcomeBack, ContinueLiftsTheBlockRestoresTheBannersAndReArmsTheTriggerHalfASecondLater) {
    arrive();
    manager->ShowBannerAd();
    world.runFrames(1);
    ASSERT_TRUE(network.lastBanner("banner-home")->visible);
    world.setApplicationPaused(true);
    world.setApplicationPaused(false);
    manager->HideBannerAd(); // covered: the game's own code hides it, the continue brings it back
    // No open screen of a menu or a level here: afteradcheck stops before the banners, as it does
    // outside them.
    manager->WelcomeBack();
    EXPECT_FALSE(manager->stopInter);
    EXPECT_FALSE(welcome->activeSelf());
    EXPECT_FALSE(welcomeBackAd->activeSelf());
    world.runSeconds(0.4);
    EXPECT_FALSE(welcomeBackAd->activeSelf());
    world.runSeconds(0.2);
    EXPECT_TRUE(welcomeBackAd->activeSelf());
}

TEST_F(WelcomeBack, AnAppOpenAdShowsOnceAndNotTwice) {
    arrive();
    loadAppOpen();
    EXPECT_TRUE(logged("Loading the app open ad."));
    EXPECT_TRUE(manager->IsAdAvailable());
    EXPECT_EQ(network.shown().size(), 0u);

    // A usable ad held: a second load does nothing, not even a log line.
    log->clear();
    manager->LoadAppOpenAd();
    EXPECT_FALSE(logged("Loading the app open ad."));

    manager->ShowAppOpenAd();
    EXPECT_TRUE(logged("Showing app open ad."));
    EXPECT_TRUE(manager->appShowingAd);
    world.runSeconds(0.5);
    EXPECT_EQ(shownCount(AdFormat::AppOpen), 1u);
    world.runSeconds(6.0); // the game is away while the ad is up; its events come meanwhile or after
    EXPECT_TRUE(logged("App open ad full screen content opened."));
    EXPECT_TRUE(logged("App open ad full screen content closed."));
    EXPECT_FALSE(welcome->activeSelf()); // its leave was the manager's own
    world.runSeconds(1.5);               // past the block after the return

    log->clear();
    manager->ShowAppOpenAd();
    EXPECT_TRUE(logged("App open ad is not ready yet."));
    EXPECT_FALSE(manager->IsAdAvailable());
    EXPECT_EQ(shownCount(AdFormat::AppOpen), 1u);
    // The next load replaces the spent ad.
    loadAppOpen();
    EXPECT_TRUE(manager->IsAdAvailable());
}

TEST_F(WelcomeBack, RightAfterAReturnTheAppOpenAdIsNotReady) {
    arrive();
    loadAppOpen();
    world.setApplicationPaused(true);
    world.setApplicationPaused(false);
    manager->ShowAppOpenAd();
    EXPECT_TRUE(logged("App open ad is not ready yet."));
    EXPECT_FALSE(manager->appShowingAd);
    world.runSeconds(0.5);
    EXPECT_EQ(shownCount(AdFormat::AppOpen), 0u);
}

// Bug seen before: an app-open ad that failed to open left the game believing an ad was up, so every
// later show was refused and the next real leave brought no welcome panel.
TEST_F(WelcomeBack, AnAppOpenAdThatFailsToOpenLeavesNothingBlocked) {
    setBehaviour(AdFormat::AppOpen, [](backends::AdBehaviour& b) { b.showError = "cannot open"; });
    arrive();
    loadAppOpen();
    manager->ShowAppOpenAd();
    world.runSeconds(0.5);
    EXPECT_TRUE(logged("App open ad failed to open full screen content with error : cannot open"));
    EXPECT_FALSE(manager->appShowingAd);
    world.setApplicationPaused(true);
    EXPECT_TRUE(welcome->activeSelf());
    world.setApplicationPaused(false);
}

TEST_F(WelcomeBack, AppOpenLoadsWaitForTheConfigurationAndReportTheirFailures) {
    manager->LoadAppOpenAd();
    world.runSeconds(1.0);
    EXPECT_FALSE(logged("Loading the app open ad."));
    setBehaviour(AdFormat::AppOpen, [](backends::AdBehaviour& b) { b.fillRate = 0.0f; });
    arrive();
    loadAppOpen();
    EXPECT_TRUE(logged("Loading the app open ad."));
    bool failureLogged = false;
    for (const rl::LogEntry& e : log->entries()) {
        failureLogged |= e.text.rfind("app open ad failed to load an ad with error : ", 0) == 0;
    }
    EXPECT_TRUE(failureLogged);
    EXPECT_FALSE(manager->IsAdAvailable());
}

TEST_F(WelcomeBack, TheReturnerFreezesTheGameWhileItsPanelIsUp) {
    world.runSeconds(1.0); // consent settled
    auto* returner = welcome->AddComponent<game::Returner>();
    welcome->SetActive(true);
    EXPECT_FLOAT_EQ(world.timeScale(), 0.0f);
    returner->toshowad();
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
    world.runSeconds(0.1);
    EXPECT_TRUE(welcome->activeSelf()); // still shown for 0.15 s with the game running
    world.runSeconds(0.1);
    EXPECT_FALSE(welcome->activeSelf());
    welcome->SetActive(true);
    EXPECT_FLOAT_EQ(world.timeScale(), 0.0f);
    welcome->SetActive(false);
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
}

} // namespace
} // namespace adstest

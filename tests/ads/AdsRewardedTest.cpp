// Rewarded ads: shown at once when ready, else the wait with its 10 s timer; the reward paid once,
// one frame after the report, and never for an ad closed early.
#include "AdsManagerFixture.h"
#include "ads/AdChecker.h"
#include "rl/ui/Text.h"

namespace adstest {
namespace {

using game::AdFormat;
using game::RewardedPlacements;

// Drives the manager's rewarded requests on the simulated world's clock, then the separate
// countdown panel of AdChecker. A test sets the ad backend's behaviour first, because a load must
// find it in place, hands the configuration over with arrive(), makes a request and moves the
// world forward to see panels, shows and payments. The callback given with each request counts
// into a slot for its placement, so a payment for the wrong request shows up. The times run are
// picked to land just before and just after a limit, or well past it where nothing may happen.
class Rewarded : public AdsManagerTest {
public:
    // The tests find this placement's entry at myRewardeds[0] and kUnlock's at myRewardeds[1], the
    // same order as the slots of paid.
    static constexpr RewardedPlacements kCoins = RewardedPlacements::Rewarded_Get_Coins_500;
    static constexpr RewardedPlacements kUnlock = RewardedPlacements::Rewarded_Level_Unlock;

    // The callback holds this fixture's pointer and its own copy of the placement, so a payment
    // that comes many frames later still counts for the request it was made with.
    void request(RewardedPlacements p = kCoins) {
        manager->RequestRewarded(
            [this, p] {
                ++paid[p == kCoins ? 0 : 1];
                paidAtFrame = world.time().frameCount;
            },
            p);
    }
    // Loads an ad ahead: a request while nothing is ready, cancelled once the ad has come.
    void loadAhead(RewardedPlacements p = kCoins) {
        // Changes the display time alone: watchToEnd or showError set by a test before this call
        // stays in force.
        setBehaviour(AdFormat::Rewarded, [](backends::AdBehaviour& b) { b.displaySeconds = 3.0; });
        manager->stopInter = true; // the wait ends without a show when the ad comes
        request(p);
        // Long enough for the load at the backend's default latency; a test that sets a longer
        // loadLatency can't use this helper as it is.
        world.runSeconds(1.0);
        manager->stopInter = false;
        // Ends only the helper's own request. The loaded ad stays in its entry, which is what the
        // callers need.
        manager->CancelRequest();
    }
    // Six seconds cover the three of an ad from loadAhead and the one after it until stopInter
    // falls, with two to spare.
    void watch(double seconds = 6.0) { world.runSeconds(seconds); }

    int paid[2] = {0, 0};
    std::int64_t paidAtFrame = -1;
};

TEST_F(Rewarded, AReadyAdIsShownAtOnceAndPaysOnceAFrameAfterTheReport) {
    arrive();
    loadAhead();
    ASSERT_TRUE(manager->myRewardeds[0].ready());
    // Cleared so that the Shown line looked for below can only come from the next request.
    log->clear();
    request();
    // No frame has run since the request: the show happens inside the call itself.
    EXPECT_FALSE(waitPanel->activeSelf());
    EXPECT_TRUE(logged("Ads_Logs Rewarded_Get_Coins_500 Shown"));
    EXPECT_TRUE(manager->stopInter);
    ASSERT_EQ(shownCount(AdFormat::Rewarded), 1u);
    watch();
    EXPECT_EQ(paid[0], 1);
    EXPECT_TRUE(network.shown()[0].rewardEarned);
    // Strictly greater: a payment made in the same frame as the one recorded for the show would
    // fail here.
    EXPECT_GT(paidAtFrame, network.shown()[0].frame);
    EXPECT_FALSE(manager->myRewardeds[0].rewardedAd); // emptied by the close
    EXPECT_FALSE(manager->stopInter);                 // one second after coming back
    EXPECT_FALSE(welcome->activeSelf());              // the manager's own ad: no welcome panel
    // More time without a new request, to catch a second payment for the same ad.
    world.runSeconds(5.0);
    EXPECT_EQ(paid[0], 1);
}

TEST_F(Rewarded, AnAdThatTakesThreeSecondsShowsAfterTheWaitPanel) {
    setBehaviour(AdFormat::Rewarded, [](backends::AdBehaviour& b) { b.loadLatency = 3.0; });
    arrive();
    request();
    EXPECT_TRUE(waitPanel->activeSelf());
    // The latency is 3.0 s, so the checks stand at 2.9 s, still waiting, and at 3.1 s, shown.
    world.runSeconds(2.9);
    EXPECT_TRUE(waitPanel->activeSelf());
    EXPECT_EQ(shownCount(AdFormat::Rewarded), 0u);
    world.runSeconds(0.2);
    EXPECT_FALSE(waitPanel->activeSelf());
    EXPECT_EQ(shownCount(AdFormat::Rewarded), 1u);
    EXPECT_TRUE(logged("Ads_Logs Rewarded_Get_Coins_500 Requested"));
    watch();
    EXPECT_EQ(paid[0], 1);
}

TEST_F(Rewarded, NoFillTimesOutAfterTenSecondsAndTheRetryWaitsAgainWithANewLoad) {
    setBehaviour(AdFormat::Rewarded, [](backends::AdBehaviour& b) { b.fillRate = 0.0f; });
    arrive();
    request();
    world.runSeconds(9.9);
    EXPECT_TRUE(waitPanel->activeSelf());
    EXPECT_FALSE(timeoutPanel->activeSelf());
    world.runSeconds(0.2);
    EXPECT_FALSE(waitPanel->activeSelf());
    EXPECT_TRUE(timeoutPanel->activeSelf());

    // Must come before the retry, whose new load then gets an ad; a retry that leaned on the
    // failed load would show nothing.
    setBehaviour(AdFormat::Rewarded, [](backends::AdBehaviour& b) { b.fillRate = 1.0f; });
    // Takes no arguments: placement and callback are those of the request that timed out, so the
    // payment below lands in slot 0.
    manager->RequestRewardedAgain();
    EXPECT_TRUE(waitPanel->activeSelf());
    EXPECT_FALSE(timeoutPanel->activeSelf());
    world.runSeconds(1.0);
    EXPECT_EQ(shownCount(AdFormat::Rewarded), 1u);
    watch();
    EXPECT_EQ(paid[0], 1);
}

TEST_F(Rewarded, CancelledThenLoadedTheNextRequestShowsAtOnce) {
    setBehaviour(AdFormat::Rewarded, [](backends::AdBehaviour& b) { b.loadLatency = 2.0; });
    arrive();
    request();
    world.runSeconds(0.5);
    manager->CancelRequest();
    EXPECT_FALSE(waitPanel->activeSelf());
    // With the 0.5 s before, this reaches 12.5 s, past both the 2 s load and the 10 s timer.
    world.runSeconds(12.0); // the load lands; the cancelled wait's timer never fires
    EXPECT_FALSE(timeoutPanel->activeSelf());
    EXPECT_EQ(shownCount(AdFormat::Rewarded), 0u);
    request();
    EXPECT_FALSE(waitPanel->activeSelf());
    EXPECT_EQ(shownCount(AdFormat::Rewarded), 1u);
    watch();
    EXPECT_EQ(paid[0], 1);
}

TEST_F(Rewarded, ClosedEarlyPaysNothingEmptiesTheEntryAndRestoresTheBanners) {
    setBehaviour(AdFormat::Rewarded, [](backends::AdBehaviour& b) {
        // The ad closes after 1 s, well before the 3 s that loadAhead sets as its display time.
        b.watchToEnd = false;
        b.earlyCloseSeconds = 1.0;
    });
    arrive();
    loadAhead();
    manager->requests.clear();
    request();
    watch();
    EXPECT_EQ(paid[0], 0);
    EXPECT_FALSE(network.shown()[0].rewardEarned);
    EXPECT_FALSE(manager->myRewardeds[0].rewardedAd);
    EXPECT_FALSE(manager->stopInter);
}

TEST_F(Rewarded, ASecondRequestReplacesThePendingCallback) {
    setBehaviour(AdFormat::Rewarded, [](backends::AdBehaviour& b) { b.loadLatency = 2.0; });
    arrive();
    request(kCoins);
    // Comes before any frame has run, so the first request is still waiting. Its callback is
    // dropped, not queued: slot 0 stays at 0 and a single ad is shown.
    request(kUnlock);
    world.runSeconds(8.0);
    EXPECT_EQ(paid[0], 0);
    EXPECT_EQ(paid[1], 1);
    EXPECT_EQ(shownCount(AdFormat::Rewarded), 1u);
}

// Seen by the monkey: a request for a placement whose ad is ready, while another placement's wait is
// up, stopped that wait but left its panel up for good.
TEST_F(Rewarded, ARequestThatShowsAtOnceTakesDownAnEarlierWait) {
    arrive();
    loadAhead(kUnlock);
    ASSERT_TRUE(manager->myRewardeds[1].ready());
    // Only after the unlock ad has loaded: from here loads bring nothing, so the coins request is
    // sure to keep its wait panel up.
    setBehaviour(AdFormat::Rewarded, [](backends::AdBehaviour& b) { b.fillRate = 0.0f; });
    request(kCoins);
    ASSERT_TRUE(waitPanel->activeSelf());
    request(kUnlock);
    EXPECT_TRUE(logged("Ads_Logs Rewarded_Level_Unlock Shown"));
    EXPECT_FALSE(waitPanel->activeSelf());
    // Twice the timer's 10 s, so a timer left over from the coins wait would have raised the
    // time-out panel.
    world.runSeconds(20.0);
    EXPECT_FALSE(waitPanel->activeSelf());
    EXPECT_FALSE(timeoutPanel->activeSelf());
    EXPECT_EQ(paid[1], 1);
}

TEST_F(Rewarded, BlockedWhenTheAdArrivesTheWaitEndsWithoutAShow) {
    arrive();
    manager->stopInter = true;
    request();
    world.runSeconds(1.0);
    EXPECT_FALSE(waitPanel->activeSelf());
    EXPECT_EQ(shownCount(AdFormat::Rewarded), 0u);
    // 12 s in all since the request: the timer must have ended with the wait, not merely the
    // panel.
    world.runSeconds(11.0);
    EXPECT_FALSE(timeoutPanel->activeSelf());
    EXPECT_EQ(paid[0], 0);
}

TEST_F(Rewarded, WithoutAConfigurationOrWithThePlacementOffNothingHappens) {
    // No arrive() yet, so the manager has no configuration; the second half has one with just this
    // placement switched off.
    request();
    world.runSeconds(12.0);
    EXPECT_FALSE(waitPanel->activeSelf());
    EXPECT_FALSE(timeoutPanel->activeSelf());
    auto config = allOn();
    config->monetization.admob.ads.Rewarded_Ads.Rewarded_Get_Coins_500.enabled = false;
    arrive(config);
    request();
    world.runSeconds(12.0);
    EXPECT_FALSE(waitPanel->activeSelf());
    EXPECT_TRUE(network.shown().empty());
    EXPECT_EQ(paid[0], 0);
}

TEST_F(Rewarded, AnAdThatFailsToShowLeavesNothingBlocked) {
    setBehaviour(AdFormat::Rewarded, [](backends::AdBehaviour& b) { b.showError = "no surface"; });
    arrive();
    loadAhead();
    request();
    world.runSeconds(1.0);
    // The show sets flags that a normal close clears. A failed show has no close to rely on, so
    // the flags and the entry are checked one by one.
    EXPECT_TRUE(logged("Ads_Logs Rewarded_Get_Coins_500 Failed to show: no surface"));
    EXPECT_FALSE(manager->stopInter);
    EXPECT_FALSE(manager->appShowingAd);
    EXPECT_FALSE(manager->myRewardeds[0].rewardedAd);
    EXPECT_EQ(paid[0], 0);
}

// ---- The countdown panel ----

class CountdownPanel : public AdsManagerTest {
public:
    // The panel is switched off before the checker is added, so the texts and objects are wired up
    // by the time a test activates it and the countdown begins.
    CountdownPanel() {
        panel = world.createObject("AdChecker");
        panel->SetActive(false);
        status = world.createObject("Status", panel)->AddComponent<rl::ui::Text>();
        status1 = world.createObject("Status1", panel)->AddComponent<rl::ui::Text>();
        buttons = world.createObject("Buttons", panel);
        timerObj = world.createObject("Timer", panel);
        checker = panel->AddComponent<game::AdChecker>();
        checker->status_txt = status;
        checker->status_txt_1 = status1;
        checker->btns = buttons;
        checker->timer_obj = timerObj;
    }
    rl::GameObject* panel = nullptr;
    rl::GameObject* buttons = nullptr;
    rl::GameObject* timerObj = nullptr;
    rl::ui::Text* status = nullptr;
    rl::ui::Text* status1 = nullptr;
    game::AdChecker* checker = nullptr;
};

TEST_F(CountdownPanel, SaysNoAdAtThirteenPointEightFiveSecondsOfRealTime) {
    world.setTimeScale(0.0f); // real time: it counts while the game stands still
    panel->SetActive(true);
    EXPECT_FALSE(buttons->activeSelf());
    world.runSeconds(0.2);
    EXPECT_EQ(status1->text, "Please Wait Ad is Loading");
    // The limit of 13.85 s is closed in from both sides: 0.2 + 13.55 = 13.75 s is still loading,
    // 0.2 s more is past it.
    world.runSeconds(13.55); // 13.75 s
    EXPECT_EQ(status1->text, "Please Wait Ad is Loading");
    EXPECT_FALSE(buttons->activeSelf());
    world.runSeconds(0.2); // 13.95 s
    EXPECT_EQ(status1->text, "No Ad is available at this moment");
    EXPECT_EQ(status->text, "No Ad is available at this moment");
    EXPECT_TRUE(buttons->activeSelf());
    EXPECT_FALSE(timerObj->activeSelf());
}

TEST_F(CountdownPanel, ARetryCountsDownTwiceAsFastAndNeedsANetwork) {
    panel->SetActive(true);
    // Past the 13.85 s of the first countdown, so the buttons are back and a retry is possible.
    world.runSeconds(14.0);
    world.facilities().application.internetReachability = rl::NetworkReachability::NotReachable;
    // Without a network the retry only writes its message; the buttons stay so that the player can
    // try again.
    checker->retry_ad_call();
    EXPECT_EQ(status->text, "Check Your Internet");
    EXPECT_TRUE(buttons->activeSelf());
    world.facilities().application.internetReachability =
        rl::NetworkReachability::ReachableViaLocalAreaNetwork;
    checker->retry_ad_call();
    EXPECT_EQ(checker->timer, 10);
    EXPECT_FALSE(buttons->activeSelf());
    world.runSeconds(8.0); // two routines: ten steps in well under 12.5 s
    EXPECT_EQ(checker->timer, 0);
    EXPECT_TRUE(buttons->activeSelf());
}

TEST_F(CountdownPanel, ClosingResetsItForTheNextShowing) {
    panel->SetActive(true);
    world.runSeconds(5.0);
    // Closed in the middle of the countdown, so the timer has to be put back to 10 here and not by
    // reaching its end.
    checker->cancel_ad();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(checker->timer, 10);
    EXPECT_FALSE(checker->once);
    panel->SetActive(true);
    world.runSeconds(5.0);
    // Fewer than five steps in five seconds. A routine left from the first showing would count
    // along with the new one and take the timer lower.
    EXPECT_GT(checker->timer, 5);
}

} // namespace
} // namespace adstest

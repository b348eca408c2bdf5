// The priority family on the sandbox network: banner loaders in their order on the object with the
// 30 s refresh, interstitial loaders by descending priority, the placement-bound trigger and the
// ads test panel.
#include "AdsManagerFixture.h"
#include "ads/AdHandler.h"
#include "ads/AllRewardTypes.h"
#include "ads/BannerManager.h"
#include "ads/DummyManager.h"
#include "ads/InterstitialManager.h"

namespace adstest {
namespace {

// Adds to the ads manager fixture the helpers the tests here share: changing how often a unit
// fills, asking whether its newest banner is on screen, and building a banner manager over loaders
// in a chosen order.
class PriorityLoaders : public AdsManagerTest {
public:
    void fill(const std::string& unit, game::AdFormat format, float rate) {
        // Starting from the behaviour the unit has now keeps its other settings, so only the fill
        // rate changes. A rate of 0 makes the unit's loads fail, and 1 makes them succeed.
        backends::AdBehaviour b = network.behaviourFor(format, unit);
        b.fillRate = rate;
        network.setUnitBehaviour(unit, b);
    }
    bool visible(const std::string& unit) const {
        // Only the newest banner of the unit counts. A unit that has had none gives an empty
        // optional, which reads as not visible.
        const auto b = network.lastBanner(unit);
        return b && b->visible && !b->destroyed;
    }
    // A banner manager whose loaders sit on its object in this order.
    game::BannerManager* banners(const std::vector<std::pair<int, std::string>>& loaders) {
        rl::GameObject* o = world.createObject("Banners");
        // The object stays inactive until the loaders have their ids and the manager stands beside
        // them, so nothing that runs on activation can meet a half-built set.
        o->SetActive(false);
        for (const auto& [priority, unit] : loaders) {
            auto* l = o->AddComponent<game::BannerLoader>();
            l->priority = priority;
            l->bannerId = unit;
        }
        auto* m = o->AddComponent<game::BannerManager>();
        o->SetActive(true);
        world.runFrames(1);
        return m;
    }
};

// One arrangement of loaders: pairs of priority and unit in the order they go on the object, the
// units that must not fill, and the unit expected on screen.
struct BannerCase {
    const char* name;
    std::vector<std::pair<int, std::string>> loaders;
    std::vector<std::string> unfilled;
    std::string shown; // "" for none
};

class BannerOrder : public PriorityLoaders, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(BannerOrder, TheFirstLoaderOnTheObjectWhoseBannerLoadsShows) {
    const BannerCase& c = GetParam();
    for (const std::string& unit : c.unfilled) {
        fill(unit, game::AdFormat::Banner, 0.0f);
    }
    game::BannerManager* m = banners(c.loaders);
    m->FirstTimeLoadingAds();
    world.runSeconds(2.0);
    // The losers are checked as well as the winner: in BothLoad, "high" must be visible and "low"
    // must not. An empty `shown` matches no unit, so NoneLoads expects them all hidden.
    for (const auto& [priority, unit] : c.loaders) {
        EXPECT_EQ(visible(unit), unit == c.shown) << unit;
    }
    const game::BannerLoader* current = m->current();
    // No current loader reads as "", the value `shown` has when nothing loads, so one comparison
    // serves both outcomes.
    const std::string currentUnit = current ? current->bannerId : "";
    EXPECT_EQ(currentUnit, c.shown);
}

// Only OrderBeatsPriority can tell order from priority: its first loader has priority 1 and its
// second 5, and both fill. In the other cases the first loader also has the higher priority.
INSTANTIATE_TEST_SUITE_P(
    Cases, BannerOrder,
    ::testing::Values(
        // The search takes the order on the object, and with no banner current the first loaded wins.
        BannerCase{"OrderBeatsPriority", {{1, "low"}, {5, "high"}}, {}, "low"},
        BannerCase{"FirstFailsSecondFills", {{3, "high"}, {1, "low"}}, {"high"}, "low"},
        BannerCase{"BothLoad", {{3, "high"}, {1, "low"}}, {}, "high"},
        BannerCase{"NoneLoads", {{3, "high"}, {1, "low"}}, {"high", "low"}, ""}),
    [](const ::testing::TestParamInfo<BannerCase>& p) { return std::string(p.param.name); });

TEST_F(PriorityLoaders, EveryThirtySecondsAllViewsAreMadeAnewAndTheSearchRunsAgain) {
    // The first loader on the object cannot fill at the start, so the search has to go on to
    // "low".
    fill("high", game::AdFormat::Banner, 0.0f);
    game::BannerManager* m = banners({{3, "high"}, {1, "low"}});
    m->FirstTimeLoadingAds();
    m->FirstTimeLoadingAds(); // one refresh schedule all the same
    world.runSeconds(2.0);
    EXPECT_TRUE(visible("low"));
    EXPECT_EQ(network.bannersMade("low"), 2); // the two calls' load passes

    fill("high", game::AdFormat::Banner, 1.0f); // the better unit fills from now on
    world.runSeconds(29.0);                     // 31 s: the first refresh
    // Two from the calls and one from the refresh make 3; a second schedule would have made it 4.
    // The count includes the two early requests that did not fill.
    EXPECT_EQ(network.bannersMade("high"), 3);
    EXPECT_EQ(network.bannersMade("low"), 3);
    EXPECT_TRUE(visible("high"));
    EXPECT_FALSE(visible("low"));
    // This reaches 61 s, past the second refresh at 60 s, which adds one more view.
    world.runSeconds(30.0);
    EXPECT_EQ(network.bannersMade("high"), 4);

    m->RemoveAllAds();
    // The wait is longer than one refresh interval, so an unchanged count shows that removal ended
    // the schedule too.
    world.runSeconds(31.0);
    EXPECT_EQ(network.bannersMade("high"), 4);
    EXPECT_FALSE(network.lastBanner("high").has_value() && !network.lastBanner("high")->destroyed);
}

TEST_F(PriorityLoaders, TheHighestReadyInterstitialShowsAndEveryUnreadyOneBeforeItStartsALoadPass) {
    rl::GameObject* o = world.createObject("Interstitials");
    o->SetActive(false);
    // Added as 1, 3, 2, so that neither this order nor its reverse is the expected 3, 2, 1; the
    // manager must really sort.
    for (int priority : {1, 3, 2}) {
        auto* l = o->AddComponent<game::InterstitialLoader>();
        l->priority = priority;
        l->interstitialId = "inter-" + std::to_string(priority);
    }
    auto* m = o->AddComponent<game::InterstitialManager>();
    o->SetActive(true);
    world.runFrames(1);
    ASSERT_EQ(m->loaders().size(), 3u);
    EXPECT_EQ(m->loaders()[0]->priority, 3);
    EXPECT_EQ(m->loaders()[1]->priority, 2);
    EXPECT_EQ(m->loaders()[2]->priority, 1);

    // With the two higher loaders unable to fill, only the last one, at index 2 after sorting, can
    // become ready.
    fill("inter-3", game::AdFormat::Interstitial, 0.0f);
    fill("inter-2", game::AdFormat::Interstitial, 0.0f);
    m->LoadInterstitials();
    world.runSeconds(1.0);
    // One call counts as one pass, though there are three loaders.
    EXPECT_EQ(m->loadPasses, 1);
    EXPECT_TRUE(m->loaders()[2]->CanShow());

    m->ShowInterstitial();
    EXPECT_EQ(m->loadPasses, 3); // one for each unready loader before the ready one
    world.runSeconds(0.5);
    ASSERT_EQ(network.shown().size(), 1u);
    EXPECT_EQ(network.shown()[0].adUnitId, "inter-1");
    world.runSeconds(6.0); // the ad closes: a new pass replaces the spent ad
    EXPECT_EQ(m->loadPasses, 4);
    EXPECT_TRUE(m->loaders()[2]->CanShow());

    m->RemoveAllAds();
    EXPECT_FALSE(m->loaders()[2]->CanShow());
    m->ShowInterstitial(); // none ready: a load pass per loader, nothing shown
    // The count was 4, and three unready loaders add one each.
    EXPECT_EQ(m->loadPasses, 7);
    EXPECT_EQ(network.shown().size(), 1u);
}

// One record for the pause placement, the trigger's state before its panel opens, and whether both
// of its events are expected.
struct TriggerCase {
    const char* name;
    bool enabled;
    std::string unitId;
    bool setBefore; // interString was set on an earlier opening
    bool raised;
};

class Trigger : public PriorityLoaders, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(Trigger, RaisesItsEventsOnlyOnceTheConfigurationHasGivenAUnitId) {
    const TriggerCase& c = GetParam();
    auto config = allOn();
    config->monetization.admob.ads.Interstitial_Ads.Interstitial_Pause = {c.unitId, c.enabled};
    arrive(config);
    rl::GameObject* panel = world.createObject("Panel");
    panel->SetActive(false);
    // Added while the panel is inactive, so the placement, the earlier id and the listeners are in
    // place before the first opening.
    auto* h = panel->AddComponent<game::AdHandler>();
    h->interstitialPlacement = game::InterstitialPlacements::Interstitial_Pause;
    if (c.setBefore) {
        h->interString = "earlier";
        h->interStringSet = true;
    }
    int opened = 0;
    int closed = 0;
    h->enableEvent.addListener([&] { ++opened; });
    h->disableEvent.addListener([&] { ++closed; });
    panel->SetActive(true);
    panel->SetActive(false);
    EXPECT_EQ(opened, c.raised ? 1 : 0);
    EXPECT_EQ(closed, c.raised ? 1 : 0);
    // An enabled record's id is taken, and a disabled one leaves the string alone. In
    // DisabledSetBefore "earlier" stays and the events are still raised; in EmptyIdCountsAsSet the
    // string is "" and they are raised too, so the flag decides, not the text.
    EXPECT_EQ(h->interString, c.enabled ? c.unitId : (c.setBefore ? "earlier" : ""));
}

INSTANTIATE_TEST_SUITE_P(
    Records, Trigger,
    ::testing::Values(TriggerCase{"Enabled", true, "inter-pause", false, true},
                      TriggerCase{"DisabledNeverSet", false, "inter-pause", false, false},
                      TriggerCase{"DisabledSetBefore", false, "inter-pause", true, true},
                      TriggerCase{"EmptyIdCountsAsSet", true, "", false, true}),
    [](const ::testing::TestParamInfo<TriggerCase>& p) { return std::string(p.param.name); });

// Bug seen before: a trigger whose panel went with its scene (or with the game) showed an ad on its
// way out.
TEST_F(PriorityLoaders, APanelThatGoesWithItsObjectRaisesNoCloseEvent) {
    arrive();
    rl::GameObject* panel = world.createObject("Panel");
    auto* h = panel->AddComponent<game::AdHandler>();
    int closed = 0;
    h->disableEvent.addListener([&] { ++closed; });
    world.runFrames(1);
    // Without an id the trigger would raise nothing anyway, and the zero below would prove
    // nothing.
    ASSERT_TRUE(h->interStringSet);
    world.destroy(panel);
    world.runFrames(1);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(countLogged("Ads_Logs Interstitial_Level_Completed Not Loaded"), 0u);
}

// No arrive() here: this is the case of no record at all, as opposed to the disabled record in the
// Trigger cases.
TEST_F(PriorityLoaders, BeforeTheConfigurationTheTriggerRaisesNothing) {
    world.runFrames(2);
    rl::GameObject* panel = world.createObject("Panel");
    panel->SetActive(false);
    auto* h = panel->AddComponent<game::AdHandler>();
    int raised = 0;
    h->enableEvent.addListener([&] { ++raised; });
    panel->SetActive(true);
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(h->interStringSet);
}

TEST_F(PriorityLoaders, TheTestPanelAsksForRewardedAdsAndLogsTheirRewards) {
    arrive();
    rl::GameObject* panel = world.createObject("Test panel");
    auto* dummy = panel->AddComponent<game::DummyManager>();
    rl::GameObject* type = world.createObject("Coins", panel);
    type->AddComponent<game::AllRewardTypes>()->myPlacement =
        game::RewardedPlacements::Rewarded_Get_Coins_500;
    // Set to true first, so that the false seen after the frame can only come from the world's own
    // run of that frame.
    world.runInBackground = true;
    world.runFrames(1);
    EXPECT_FALSE(world.runInBackground);

    dummy->ShowRewardedA(nullptr); // a control wired without its placement: nothing, no crash
    // rfind with position 0 tests for a prefix, so this holds when the latest request, if there is
    // one, is not for a rewarded ad.
    EXPECT_TRUE(manager->requests.empty() || manager->requests.back().rfind("RequestRewarded", 0) != 0);
    // The placement to ask for is read from the component on the object passed in, here the child
    // of the panel.
    dummy->ShowRewardedB(type);
    world.runSeconds(8.0);
    EXPECT_TRUE(logged("Ads_Logs Rewarded_AD DoubleCoins"));
    EXPECT_EQ(shownCount(game::AdFormat::Rewarded), 1u);
}

} // namespace
} // namespace adstest

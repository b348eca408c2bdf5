/*
 * Checks the way from the splash scene to the main menu: the privacy notice, the loading bar that
 * fills and then loads the menu, the splash's own timed load, and the step to the next scene by
 * index. The tests advance time themselves and look shortly before and after a deadline, reading
 * the scene's name, the bar, the recorded ad calls and the saved keys. Most bar tests begin with
 * submit(), because the bar does not run until the loading panel is shown.
 */
#include "MenuFixture.h"
#include "rl/device/Screen.h"
#include "state/Helper.h"
#include "state/Splash.h"
#include "state/helperScene.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

class FirstScene : public menutest::MenuTest {
public:
    float bar() { return get<rl::ui::Image>("Canvas/LoadingPanel/Bar").fillAmount(); }
    std::string scene() const { return world.activeScene()->name(); }
    // From the first frame of the first scene to the loading screen, through the privacy notice.
    void submit() {
        open("Splash");
        tap("Canvas/Privacy/Submit");
        // The button acts between 0.45 and 0.55 seconds after the tap, as the test of the notice
        // pins down, so this is just long enough.
        seconds(0.55);
        // A failure here leaves submit() alone; the test that called it runs on.
        ASSERT_TRUE(shown("Canvas/LoadingPanel"));
        frames(1); // the bar's first run
    }
};

TEST_F(FirstScene, TheSplashMarksTheFirstLaunchAtOnceAndKeepsTheScreenAwake) {
    open("Splash");
    EXPECT_EQ(store.GetInt("Once"), 1);
    EXPECT_EQ(world.facilities().screen.sleepTimeout, rl::SleepTimeout::NeverSleep);
    EXPECT_TRUE(shown("Canvas/SplashScreen"));
    EXPECT_TRUE(shown("Canvas/Privacy"));
    EXPECT_FALSE(shown("Canvas/LoadingPanel"));
    // The key is written once the menu is loaded, so it must still be missing at the splash.
    EXPECT_FALSE(store.HasKey("scend"));
}

TEST_F(FirstScene, SubmittingTheNoticeShowsTheLoadingScreenAfterTheButtonsWait) {
    open("Splash");
    // Opening the scene has already stored 1, so the value is put back to 0 to show that the tap
    // writes it too.
    store.SetInt("Once", 0);
    tap("Canvas/Privacy/Submit");
    EXPECT_EQ(store.GetInt("Once"), 1);
    EXPECT_FALSE(shown("Canvas/Privacy"));
    seconds(0.45);
    EXPECT_TRUE(shown("Canvas/SplashScreen"));
    EXPECT_FALSE(shown("Canvas/LoadingPanel"));
    seconds(0.1);
    EXPECT_FALSE(shown("Canvas/SplashScreen"));
    EXPECT_TRUE(shown("Canvas/LoadingPanel"));
}

TEST_F(FirstScene, ThePolicyLinkOpensThePrivacyPage) {
    open("Splash");
    tap("Canvas/Privacy/Policy");
    EXPECT_THAT(world.facilities().application.openedURLs(),
                ElementsAre("https://routeline.example/privacy"));
}

TEST_F(FirstScene, TheBarFillsForTenSecondsThenAsksForTheSplashAdAndLetsTheMenuIn) {
    submit();
    EXPECT_NEAR(bar(), 0.0f, 0.01f);
    seconds(5);
    EXPECT_NEAR(bar(), 0.5f, 0.01f);
    EXPECT_EQ(scene(), "Splash");
    // The loading screen counts the percent text up on its own, ten times a second.
    EXPECT_NEAR(get<game::Helper>("Canvas/LoadingPanel").percent(), 50, 2);
    // This brings the bar to 9.9 of its 10 seconds, when neither the ad nor the menu may have
    // come. The next step ends at 10.1, when both must have.
    seconds(4.9);
    EXPECT_EQ(scene(), "Splash");
    EXPECT_THAT(adCalls(), Not(Contains("ShowInterstitialAd Interstitial_Splash")));
    seconds(0.2);
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_THAT(adCalls(), Contains("ShowInterstitialAd Interstitial_Splash"));
    EXPECT_TRUE(game::AdsManager::Instance); // it outlives the first scene
    EXPECT_EQ(store.GetInt("scend"), 1);
}

// Consent is usually settled while the privacy notice is still up: the restart sets the bar's time,
// and nothing fills (or shows the splash ad) before the loading screen.
TEST_F(FirstScene, ARestartBeforeTheBarRunsSetsItsTime) {
    open("Splash");
    get<game::Helper>("Canvas/LoadingPanel").RestartLoading(3.0f);
    // Four seconds is longer than the new time of 3, so a bar running behind the notice would have
    // finished here. The time counts from the loading screen instead: the splash is still up after
    // 2.9 seconds and the menu is in after 3.1.
    seconds(4);
    EXPECT_THAT(adCalls(), Not(Contains("ShowInterstitialAd Interstitial_Splash")));
    EXPECT_EQ(scene(), "Splash");
    tap("Canvas/Privacy/Submit");
    seconds(0.55);
    frames(1);
    seconds(2.9);
    EXPECT_EQ(scene(), "Splash");
    seconds(0.2);
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_THAT(adCalls(), Contains("ShowInterstitialAd Interstitial_Splash"));
}

TEST_F(FirstScene, TheBarStandsStillWhileTheGameIsFrozen) {
    submit();
    seconds(2);
    const float before = bar();
    world.setTimeScale(0.0f);
    seconds(3);
    // The bar goes by scaled time, so three seconds at scale 0 must add nothing, hence no loose
    // tolerance here.
    EXPECT_FLOAT_EQ(bar(), before);
    world.setTimeScale(1.0f);
    seconds(1);
    EXPECT_GT(bar(), before);
}

TEST_F(FirstScene, RestartLoadingFillsOnFromWhereTheBarStands) {
    submit();
    seconds(4);
    ASSERT_NEAR(bar(), 0.4f, 0.01f);
    const float from = bar();
    get<game::Helper>("Canvas/LoadingPanel").RestartLoading(3.0f);
    EXPECT_TRUE(logged("Loading Restarted3"));
    EXPECT_FLOAT_EQ(bar(), from); // stopped where it stood, not completed
    seconds(1.5);
    // The new time covers just the part still empty: from 0.4, half of the 3 seconds adds half of
    // 0.6 and gives 0.7. A bar begun again from zero would stand at 0.5.
    EXPECT_NEAR(bar(), from + (1.0f - from) * 0.5f, 0.01f);
    EXPECT_THAT(adCalls(), Not(Contains("ShowInterstitialAd Interstitial_Splash")));
    seconds(1.55);
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_THAT(adCalls(), Contains("ShowInterstitialAd Interstitial_Splash"));
}

TEST_F(FirstScene, TheRestartLogLineWritesTheTimeAsTheGameDoes) {
    submit();
    auto& helper = get<game::Helper>("Canvas/LoadingPanel");
    // The number is logged without padding zeros: 3.0 gave "3" in the test before, and 2.5 stays
    // "2.5", where std::to_string would write "2.500000".
    helper.RestartLoading(2.5f);
    helper.RestartLoading(0.4f);
    EXPECT_TRUE(logged("Loading Restarted2.5"));
    EXPECT_TRUE(logged("Loading Restarted0.4"));
}

TEST_F(FirstScene, ThePercentTextCountsItsCalls) {
    open("Splash");
    auto& helper = get<game::Helper>("Canvas/LoadingPanel");
    for (int i = 0; i < 3; ++i) {
        // The text goes by the number of calls and not by the bar's fill, so three calls read 3%
        // although the bar has not run.
        helper.increment_number();
    }
    EXPECT_EQ(text("Canvas/LoadingPanel/Percent"), "3%");
}

TEST_F(FirstScene, TheBarOutsideTheFirstSceneDoesNothing) {
    world.registerScene({"Elsewhere", 3, [](rl::World& w, rl::Scene&, std::string&) {
                             rl::GameObject* o = w.createObject("Loading");
                             // Starting at 0.2 lets the final check catch a bar that was reset to
                             // zero as well as one that filled.
                             o->AddComponent<rl::ui::Image>()->setFillAmount(0.2f);
                             o->AddComponent<game::Helper>()->loadingSlider =
                                 o->GetComponent<rl::ui::Image>();
                             return true;
                         }});
    open("Elsewhere");
    // Longer than the ten seconds of a full run, so a bar that had started would have ended by
    // now.
    seconds(11);
    EXPECT_FLOAT_EQ(get<rl::ui::Image>("Loading").fillAmount(), 0.2f);
    EXPECT_EQ(scene(), "Elsewhere");
}

// "scend" only notes that the menu was loaded once: a value already there, of any kind, stays.
struct ScendCase {
    // Becomes part of the test's name, so it must be unique and hold no spaces or punctuation.
    const char* name;
    // Runs ahead of the first scene to seed the store, while check runs after the menu's load.
    // Both are plain function pointers, so the lambdas given for them cannot capture anything.
    void (*before)(game::SettingsStore&);
    void (*check)(game::SettingsStore&);
};

class Scend : public FirstScene, public ::testing::WithParamInterface<ScendCase> {};

TEST_P(Scend, IsWrittenOnlyWhenMissing) {
    GetParam().before(store);
    open("Splash");
    get<game::Splash>("Splash").timer = 0.0f; // the splash's own load of the menu, at once
    tap("Canvas/Privacy/Submit");
    seconds(0.6);
    GetParam().check(store);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Scend,
    ::testing::Values(ScendCase{"Missing", [](game::SettingsStore&) {},
                                [](game::SettingsStore& s) { EXPECT_EQ(s.GetInt("scend"), 1); }},
                      ScendCase{"Int", [](game::SettingsStore& s) { s.SetInt("scend", 7); },
                                [](game::SettingsStore& s) { EXPECT_EQ(s.GetInt("scend"), 7); }},
                      ScendCase{"String", [](game::SettingsStore& s) { s.SetString("scend", "x"); },
                                [](game::SettingsStore& s) { EXPECT_EQ(s.GetString("scend"), "x"); }}),
    [](const ::testing::TestParamInfo<ScendCase>& p) { return std::string(p.param.name); });

TEST_F(FirstScene, TheSplashsOwnLoadBringsTheMenuInWhenTheBarIsHeld) {
    open("Splash");
    get<game::Splash>("Splash").timer = 1.0f;
    tap("Canvas/Privacy/Submit");
    seconds(0.6);
    // The bar stands still at scale 0, but the splash's wait runs on. Just 0.6 seconds have passed
    // since the tap, less than the timer of 1, so the wait has to end during the freeze.
    world.setTimeScale(0.0f); // a consent form holds the game
    seconds(1.5);
    EXPECT_EQ(scene(), "MainMenu");
}

// ---- The next-scene step ----

struct StepCase {
    int from;
    int to;
};

class NextScene : public ::testing::TestWithParam<StepCase> {};

// From index 0 to 4 the step goes one up, so 4 gives 5; from 5 or 6 it goes to index 1.
TEST_P(NextScene, GoesOneUpAndBackToTheMenuPastTheFourth) {
    rl::registerClass<game::helperScene>("helperScene");
    rl::World world;
    // Registers indexes 0 to 6, so that the highest start in the table exists and 5 has a real
    // scene above it that the step must pass over.
    for (int i = 0; i <= 6; ++i) {
        world.registerScene({"Scene" + std::to_string(i), i, [](rl::World& w, rl::Scene&, std::string&) {
                                 w.createObject("Step")->AddComponent<game::helperScene>();
                                 return true;
                             }});
    }
    ASSERT_TRUE(world.switchSceneNow("Scene" + std::to_string(GetParam().from)));
    world.findObjectOfType<game::helperScene>()->load_home();
    world.frame();
    EXPECT_EQ(world.activeScene()->buildIndex(), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Indexes, NextScene,
                         ::testing::Values(StepCase{0, 1}, StepCase{1, 2}, StepCase{4, 5}, StepCase{5, 1},
                                           StepCase{6, 1}));

} // namespace

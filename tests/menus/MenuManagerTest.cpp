/*
 * Drives the game's own menu scene through its controller, from the first launch to quitting. Some
 * tests tap buttons by their path, which covers the wiring of the scene as well, and others call
 * the controller directly. The results are read from the shown panels, the save store, the list of
 * ad requests, the sounds played and the static play selection, which the fixture resets around
 * each test. Whatever the menu reads as it starts, such as the saved volume or the memory size,
 * must be set before openMenu.
 */
#include "MenuFixture.h"
#include "ads/AdConfig.h"
#include "menus/LevelsPanel.h"
#include "menus/LevelsPanel1.h"
#include "state/SavedKeys.h"

#include <gmock/gmock.h>

using game::MenuManager;
using menutest::MenuTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// ---- First run ----

struct MemoryCase {
    int megabytes;
    int quality;
};

class FirstRun : public MenuTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(FirstRun, PicksTheQualityByMemoryOnceAndNeverAgain) {
    // Set before the menu opens, because the first run picks the quality while the scene starts.
    world.facilities().device.setSystemMemorySize(GetParam().megabytes);
    openMenu();
    // This key marks the first run as done; it is what later launches find in the store.
    EXPECT_EQ(store.GetInt("once"), 1);
    EXPECT_EQ(store.GetInt("control"), 0);
    EXPECT_EQ(store.GetInt("quality"), GetParam().quality);
    EXPECT_EQ(world.facilities().quality.GetQualityLevel(), GetParam().quality);

    // The next launch, on a phone with more memory and the player's own control, changes neither.
    store.SetInt("control", 3);
    world.facilities().device.setSystemMemorySize(8192);
    // Building the scene again over the same store acts as the next launch. 8192 megabytes would
    // give quality 2 on a first run, so a repeated choice would show in the rows that expect 0 or
    // 1.
    openMenu();
    EXPECT_EQ(store.GetInt("quality"), GetParam().quality);
    EXPECT_EQ(store.GetInt("control"), 3);
}

// The rows stand on both sides of each limit: up to 2048 gives 0, from 2049 to 3072 gives 1, and
// from 3073 gives 2.
INSTANTIATE_TEST_SUITE_P(Memory, FirstRun,
                         ::testing::Values(MemoryCase{1024, 0}, MemoryCase{2048, 0}, MemoryCase{2049, 1},
                                           MemoryCase{3072, 1}, MemoryCase{3073, 2}, MemoryCase{12000, 2}));

TEST_F(MenuTest, FirstRunClearsTheAdsManagersGamePlayFlagAndEachStartRunsTheGameAtFullSpeed) {
    withAds().isGamePlay = true;
    // Stands for a game left paused. If the menu did not restore the scale, its scaled clock would
    // stand still.
    world.setTimeScale(0.0f);
    openMenu();
    EXPECT_FALSE(game::AdsManager::Instance->isGamePlay);
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
    EXPECT_EQ(MenuManager::instance.get(), &get<MenuManager>("Menu"));
}

// ---- Volume ----

TEST_F(MenuTest, WithoutASavedVolumeTheSlidersOwnValueIsStored) {
    // Nothing is saved under the sound key here, so the value travels from the slider to the store
    // and not the other way round.
    openMenu();
    EXPECT_FLOAT_EQ(store.GetFloat("sound"), 1.0f);
    EXPECT_FLOAT_EQ(world.facilities().audio.volume(), 1.0f);
}

TEST_F(MenuTest, ASavedVolumeMovesTheSliderAndTheMasterVolume) {
    store.SetFloat("sound", 0.25f);
    openMenu();
    EXPECT_FLOAT_EQ(get<rl::ui::Slider>("Canvas/SettingsPanel/Sound").value(), 0.25f);
    EXPECT_FLOAT_EQ(world.facilities().audio.volume(), 0.25f);
    // Moving the slider at start must not overwrite the saved number with another one.
    EXPECT_FLOAT_EQ(store.GetFloat("sound"), 0.25f);
    EXPECT_TRUE(logged("0.25"));
}

// ---- Ads ----

TEST_F(MenuTest, AtStartTheBannersAreShownAndTheRectangleHiddenInThisOrder) {
    // The manager has to exist before the menu opens, or the requests made at start would have
    // nowhere to be recorded.
    withAds();
    openMenu();
    // The rectangle is requested and hidden again at once; it comes on later, when the back button
    // opens the quit panel.
    EXPECT_THAT(adCalls(), ElementsAre("ShowBannerAd", "RequestRectBannerAd", "HideRectBannerAd"));
}

TEST_F(MenuTest, AdFreeSkipsOnlyTheBannerCalls) {
    withAds();
    store.SetInt("removeads", 1);
    openMenu();
    // Showing and hiding banners are skipped, but the rectangle is still requested.
    EXPECT_THAT(adCalls(), ElementsAre("RequestRectBannerAd"));
    clearAdCalls();
    menu().OnPlayBtnClick();
    menu().OnSettingBtnClick();
    menu().BackBtnFun();
    // The interstitial still comes for a player without ads. Closing the settings would otherwise
    // have added a call to hide the rectangle.
    EXPECT_THAT(adCalls(), ElementsAre("ShowInterstitialAd Interstitial_Home_Drive_Button"));
}

TEST_F(MenuTest, WithTheConfigurationTheTwoInterstitialsAreRequestedAheadOfUse) {
    game::AdsManager& ads = withAds();
    // A default Root is enough to count as a configuration. It must arrive before the menu opens,
    // since the two extra requests are made during the start.
    ads.UpdateRemote(std::make_shared<game::Root>());
    openMenu();
    EXPECT_THAT(adCalls(),
                ElementsAre("ShowBannerAd", "RequestRectBannerAd",
                            "RequestInterstitialAd Interstitial_Select_Level_or_Environment",
                            "RequestInterstitialAd Interstitial_Home_Drive_Button", "HideRectBannerAd"));
}

TEST_F(MenuTest, PlayShowsTheModeChoiceWithItsInterstitialAndAHorn) {
    withAds();
    openMenu();
    clearAdCalls();
    tap("Canvas/MainPanel/Play");
    EXPECT_THAT(shownPanels(), ElementsAre("ModePanel"));
    EXPECT_THAT(adCalls(), ElementsAre("ShowInterstitialAd Interstitial_Home_Drive_Button"));
    EXPECT_EQ(menuClicks(), 1u);
    const auto& played = world.facilities().audio.played();
    ASSERT_FALSE(played.empty());
    // The horn is the last sound started, after the button's click, which is why the end of the
    // list is read.
    EXPECT_EQ(played.back().source, "Horns");
    // A search from position 0 accepts only a match at the very start, so any clip whose name
    // begins with horn will do.
    EXPECT_EQ(played.back().clip.rfind("horn", 0), 0u);
}

// ---- Starting a level ----

TEST_F(MenuTest, ALevelStartsBehindTheLoadingPanelAfterOneSecondOfRealTime) {
    withAds();
    openMenu();
    clearAdCalls();
    menu().SelectCareerMode();
    // The list draws itself in the frame after it is shown, and the level button can be tapped
    // only then.
    frames(1);
    world.setTimeScale(0.0f); // an interstitial's cover freezes the game; the wait goes on
    tap("Canvas/levelPanel/Levels/Level01");
    EXPECT_EQ(MenuManager::LevelNum, 0);
    EXPECT_TRUE(MenuManager::CareerMode);
    EXPECT_THAT(shownPanels(), ElementsAre("LoadingPanel"));
    EXPECT_THAT(adCalls(),
                ElementsAre("HideBannerAd", "ShowInterstitialAd Interstitial_Select_Level_or_Environment"));
    EXPECT_EQ(menuClicks(), 3u); // the career button's, the level's and the loading's
    seconds(0.9);
    // The wait is not over after 0.9 seconds, so no load may exist yet.
    EXPECT_EQ(menu().sceneLoad(), nullptr);
    int waited = 0;
    // Steps frame by frame to catch the moment the load begins. The limit of 20 frames makes a
    // load that never starts fail at the assertion below and not hang the test.
    while (!menu().sceneLoad() && waited < 20) {
        frames(1);
        ++waited;
    }
    ASSERT_NE(menu().sceneLoad(), nullptr);
    // Time scale is 0 here, so the unscaled clock is the one that shows the wait.
    EXPECT_GE(world.time().unscaledTime, 1.0);
    frames(2);
    const float progress = menu().sceneLoad()->progress();
    EXPECT_GT(progress, 0.0f);
    // No frame runs between reading the progress and reading the bar, so the two must agree.
    EXPECT_FLOAT_EQ(get<rl::ui::Image>("Canvas/LoadingPanel/Bar").fillAmount(), progress);
    seconds(0.5);
    EXPECT_EQ(world.activeScene()->name(), "GameScene");
}

// Notes the free-mode level index when the loading panel comes on, that is when the load starts.
class SeesLevel : public rl::Component {
public:
    // -1 is no level index, so it can be told from a real 0 if the panel never comes on.
    int seen = -1;
    void OnEnable() override { seen = MenuManager::LevelNum2; }
};

TEST_F(MenuTest, SelectLevelWritesTheLevelBeforeTheLoadStarts) {
    withAds();
    openMenu();
    // The loading panel is still hidden at this point, so the probe takes its note when a load
    // shows the panel.
    auto* probe = at("Canvas/LoadingPanel").AddComponent<SeesLevel>();
    menu().SelectSignMode();
    frames(1);
    clearAdCalls();
    // A leftover from an earlier choice. If the load started before the level was written, the
    // probe would see 9 and not 0.
    MenuManager::LevelNum2 = 9;
    tap("Canvas/SignMode/Levels/Level01");
    EXPECT_EQ(probe->seen, 0);
    EXPECT_THAT(adCalls(),
                ElementsAre("HideBannerAd", "ShowInterstitialAd Interstitial_Select_Level_or_Environment"));
    // Hidden by hand so that the next start switches the panel on again and OnEnable takes a new
    // note; otherwise the probe would keep the 0.
    probe->gameObject()->SetActive(false);
    menu().SelectLevel2(4);
    EXPECT_EQ(probe->seen, 4);
    EXPECT_TRUE(MenuManager::FreeMode);
    EXPECT_FALSE(MenuManager::CareerMode);
}

struct SeasonCase {
    const char* name;
    MenuManager::season season;
};

class Seasons : public MenuTest, public ::testing::WithParamInterface<SeasonCase> {};

TEST_P(Seasons, TheEnvironmentButtonsTextPicksTheSeasonExactly) {
    openMenu();
    menu().free_mode();
    menu()._open_envr_selection();
    menu().load_scene_by_name(GetParam().name);
    EXPECT_EQ(menu()._season, GetParam().season);
    // Free driving has its own flag and leaves both track flags off.
    EXPECT_TRUE(MenuManager::envrmode);
    EXPECT_FALSE(MenuManager::CareerMode || MenuManager::FreeMode);
    EXPECT_THAT(shownPanels(), ElementsAre("LoadingPanel"));
}

// The text must match exactly, including capitals: "day", "Autum" and an empty text all give none.
// The loading panel comes on in those rows too, so an unknown name does not stop the start.
INSTANTIATE_TEST_SUITE_P(Names, Seasons,
                         ::testing::Values(SeasonCase{"Day", MenuManager::season::day},
                                           SeasonCase{"Night", MenuManager::season::night},
                                           SeasonCase{"Autumn", MenuManager::season::autum},
                                           SeasonCase{"Snow", MenuManager::season::snow},
                                           SeasonCase{"day", MenuManager::season::none},
                                           SeasonCase{"Autum", MenuManager::season::none},
                                           SeasonCase{"", MenuManager::season::none}));

TEST_F(MenuTest, TheSeasonStaysReadableAfterTheMenuIsGone) {
    openMenu();
    tap("Canvas/MainPanel/Play");
    tap("Canvas/ModePanel/FreeDrive");
    EXPECT_THAT(shownPanels(), ElementsAre("EnvrPanel"));
    tap("Canvas/EnvrPanel/Snow");
    // Covers the one second behind the loading panel and the load itself.
    seconds(1.5);
    ASSERT_EQ(world.activeScene()->name(), "GameScene");
    EXPECT_FALSE(MenuManager::instance);
    // The live instance empties with the menu scene, but last() still reaches the controller, and
    // the chosen season can be read from it.
    ASSERT_NE(MenuManager::instance.last(), nullptr);
    EXPECT_EQ(MenuManager::instance.last()->_season, MenuManager::season::snow);
    EXPECT_TRUE(MenuManager::envrmode);
}

TEST_F(MenuTest, AnOrdinaryStartResetsBothLevelStatusesAndATrialStartLeavesThem) {
    openMenu();
    // Each list has to be shown once, with a frame to start in, before its panel instance exists.
    menu().SelectCareerMode();
    frames(1);
    menu().SelectSignMode();
    frames(1);
    ASSERT_TRUE(game::LevelsPanel::instance && game::LevelsPanel1::instance);
    // Neither status is set to none, so a reset is sure to show. The trial start is tried first,
    // because the ordinary start wipes both.
    game::LevelsPanel::instance->_status = game::LevelsPanel::level_selector::ride;
    game::LevelsPanel1::instance->_status = game::LevelsPanel1::level_selector::unlock;
    menu().onstoreplaybtnclick_free();
    EXPECT_EQ(game::LevelsPanel::instance.last()->_status, game::LevelsPanel::level_selector::ride);
    EXPECT_EQ(game::LevelsPanel1::instance.last()->_status, game::LevelsPanel1::level_selector::unlock);
    menu().OnStorePlayBtnClick();
    EXPECT_EQ(game::LevelsPanel::instance.last()->_status, game::LevelsPanel::level_selector::none);
    EXPECT_EQ(game::LevelsPanel1::instance.last()->_status, game::LevelsPanel1::level_selector::none);
}

// ---- The back button ----

// Where the menu stands before the back button: the shown panels and the track flags.
struct BackCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. They act on
    // the menu they are given and on its static flags.
    void (*setUp)(MenuManager&);
    // Listed in the order in which shownPanels() looks at the panels, since the comparison
    // respects order.
    std::vector<std::string> shownAfter;
    bool careerAfter;
    bool freeAfter;
    // Holds only what the back button itself asks for; the calls made by setUp are cleared before
    // it is pressed.
    std::vector<std::string> adsAfter;
};

void PrintTo(const BackCase& c, std::ostream* os) {
    *os << c.name;
}

class BackTable : public MenuTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackTable, BackFromEachPanel) {
    withAds();
    openMenu();
    GetParam().setUp(menu());
    clearAdCalls();
    // Counted after setUp, whose own menu calls may click too, so the difference belongs to the
    // back button alone.
    const std::size_t clicks = menuClicks();
    menu().BackBtnFun();
    EXPECT_EQ(menuClicks(), clicks + 1);
    EXPECT_THAT(shownPanels(), ElementsAreArray(GetParam().shownAfter));
    EXPECT_EQ(MenuManager::CareerMode, GetParam().careerAfter);
    EXPECT_EQ(MenuManager::FreeMode, GetParam().freeAfter);
    EXPECT_THAT(adCalls(), ElementsAreArray(GetParam().adsAfter));
}

// Hides every panel and then shows the one whose object has the given name. A name outside the
// list below, such as SettingsPanel, leaves the menu with nothing shown.
void only(MenuManager& m, const char* panel) {
    m.HidePanels();
    for (const auto& p :
         {m.MainPanel, m.ModePanel, m.levelPanel, m.SignMode, m.Bus_Store_Panel, m.QuitPanel, m.EnvrPanel}) {
        if (p->name() == panel) {
            p->SetActive(true);
        }
    }
}

std::string backCaseName(const ::testing::TestParamInfo<BackCase>& info) {
    return info.param.name;
}

// Back leads from either level list to the mode choice, from there to the store, and from the
// store to wherever the track flags point. Leaving a level list also clears its flag, so those
// rows expect false for both. Where no panel is shown, back still clicks but opens nothing.
INSTANTIATE_TEST_SUITE_P(
    Panels, BackTable,
    ::testing::Values(
        BackCase{"SettingsOverTheStore",
                 [](MenuManager& m) {
                     // The settings lie over the panel that was open, so back closes only them and
                     // the store is left showing.
                     m.OnBusStoreBtnClick();
                     m.OnSettingBtnClick();
                 },
                 {"Bus_Store_Panel"},
                 false,
                 false,
                 {"HideRectBannerAd"}},
        BackCase{"Main", [](MenuManager&) {}, {"QuitPanel"}, false, false, {"ShowRectBannerAd"}},
        BackCase{"Quit",
                 [](MenuManager& m) { only(m, "QuitPanel"); },
                 {"MainPanel"},
                 false,
                 false,
                 {"HideRectBannerAd", "HideRectBannerAd"}},
        BackCase{"Mode", [](MenuManager& m) { m.OnPlayBtnClick(); }, {"Bus_Store_Panel"}, false, false, {}},
        BackCase{"CareerList", [](MenuManager& m) { m.SelectCareerMode(); }, {"ModePanel"}, false, false, {}},
        BackCase{"FreeModeList", [](MenuManager& m) { m.SelectSignMode(); }, {"ModePanel"}, false, false, {}},
        BackCase{"StoreOnTheCareerTrack",
                 [](MenuManager& m) {
                     // Only the flag tells back where to go from the store: to the career list
                     // here, to the free mode list in the next row, and to the main panel when
                     // neither is set.
                     MenuManager::CareerMode = true;
                     m.StorePanel();
                 },
                 {"levelPanel"},
                 true,
                 false,
                 {}},
        BackCase{"StoreOnTheFreeModeTrack",
                 [](MenuManager& m) {
                     MenuManager::FreeMode = true;
                     m.StorePanel();
                 },
                 {"SignMode"},
                 false,
                 true,
                 {}},
        BackCase{"StoreWithNoTrack", [](MenuManager& m) { m.StorePanel(); }, {"MainPanel"}, false, false, {}},
        BackCase{"Environment",
                 [](MenuManager& m) {
                     m.free_mode();
                     // Switched on by hand, so that the expected false proves that back clears it.
                     MenuManager::FreeMode = true;
                     m._open_envr_selection();
                 },
                 {"ModePanel"},
                 false,
                 false,
                 {}},
        BackCase{"NothingListed", [](MenuManager& m) { m.HidePanels(); }, {}, false, false, {}}),
    backCaseName);

TEST_F(MenuTest, BackThreeTimesFromTheCareerListReachesTheMainPanel) {
    openMenu();
    tap("Canvas/MainPanel/Play");
    tap("Canvas/ModePanel/Career");
    tap("Canvas/levelPanel/Back");
    EXPECT_THAT(shownPanels(), ElementsAre("ModePanel"));
    // The first back has cleared both flags. Otherwise the last step, back from the store, would
    // return to the career list and never reach the main panel.
    EXPECT_FALSE(MenuManager::CareerMode || MenuManager::FreeMode);
    tap("Canvas/ModePanel/Back");
    EXPECT_THAT(shownPanels(), ElementsAre("Bus_Store_Panel"));
    tap("Canvas/Bus_Store_Panel/Back");
    EXPECT_THAT(shownPanels(), ElementsAre("MainPanel"));
}

TEST_F(MenuTest, BackFromTheEnvironmentsKeepsFreeDriveUntilATrackIsChosen) {
    openMenu();
    tap("Canvas/MainPanel/Play");
    tap("Canvas/ModePanel/FreeDrive");
    tap("Canvas/EnvrPanel/Back");
    // Back does not cancel free driving. The flag stays until a track is chosen, and choosing
    // career then switches it off.
    EXPECT_TRUE(MenuManager::envrmode);
    EXPECT_FALSE(MenuManager::FreeMode);
    tap("Canvas/ModePanel/Career");
    EXPECT_FALSE(MenuManager::envrmode);
    EXPECT_TRUE(MenuManager::CareerMode);
}

// ---- The time-of-day choice ----

struct TimeCase {
    bool career;
    bool freeMode;
    const char* shownAfter;
};

class SelectTime : public MenuTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(SelectTime, StoresTheTextAndShowsTheTracksPanel) {
    openMenu();
    MenuManager::CareerMode = GetParam().career;
    MenuManager::FreeMode = GetParam().freeMode;
    // Opens the mode choice first, so the check on the shown panels also proves that SelectTime
    // hides what was there.
    menu().OnPlayBtnClick();
    menu().SelectTime("Night");
    EXPECT_EQ(store.GetString("time"), "Night");
    EXPECT_THAT(shownPanels(), ElementsAre(GetParam().shownAfter));
}

// The free mode track continues in the bus store and the career track in its level list.
INSTANTIATE_TEST_SUITE_P(Tracks, SelectTime,
                         ::testing::Values(TimeCase{false, true, "Bus_Store_Panel"},
                                           TimeCase{true, false, "levelPanel"},
                                           // No track: the main panel, where the back button still works.
                                           TimeCase{false, false, "MainPanel"}));

TEST_F(MenuTest, AfterSelectTimeWithNoTrackTheBackButtonStillWorks) {
    openMenu();
    menu().SelectTime("Day");
    // From the main panel back opens the quit panel, so this shows that SelectTime left the menu
    // in an ordinary state and not empty.
    menu().BackBtnFun();
    EXPECT_THAT(shownPanels(), ElementsAre("QuitPanel"));
}

// ---- Stars, pages, quit ----

struct StarsCase {
    int rating;
    std::vector<bool> shown; // entries 0 to 4 afterwards, all shown before
};

class Stars : public MenuTest, public ::testing::WithParamInterface<StarsCase> {};

TEST_P(Stars, TheRatingLightsTheStarsAfterTheFirst) {
    openMenu();
    only(menu(), "QuitPanel");
    menu().starsRating(GetParam().rating);
    std::vector<bool> now;
    for (int i = 1; i <= 5; ++i) {
        // activeSelf reads the star's own switch and ignores whether its parents are shown.
        now.push_back(at("Canvas/QuitPanel/Stars/Star" + std::to_string(i) + "/Fill").activeSelf());
    }
    EXPECT_EQ(now, GetParam().shown);
}

// A rating of n keeps the first n stars lit: 2 leaves Star1 and Star2 on and turns the other three
// off. Ratings below 1 or above 5 leave all five as they were.
INSTANTIATE_TEST_SUITE_P(Ratings, Stars,
                         ::testing::Values(StarsCase{1, {true, false, false, false, false}},
                                           StarsCase{2, {true, true, false, false, false}},
                                           StarsCase{3, {true, true, true, false, false}},
                                           StarsCase{4, {true, true, true, true, false}},
                                           StarsCase{5, {true, true, true, true, true}},
                                           StarsCase{0, {true, true, true, true, true}},
                                           StarsCase{6, {true, true, true, true, true}},
                                           StarsCase{-1, {true, true, true, true, true}}));

TEST_F(MenuTest, ARatingOutsideOneToFiveChangesNoStar) {
    openMenu();
    // Starts from two lit stars, so that switching all of them on or all of them off would both be
    // noticed.
    menu().starsRating(2);
    menu().starsRating(0);
    menu().starsRating(6);
    EXPECT_TRUE(at("Canvas/QuitPanel/Stars/Star2/Fill").activeSelf());
    EXPECT_FALSE(at("Canvas/QuitPanel/Stars/Star3/Fill").activeSelf());
}

TEST_F(MenuTest, StorePagesAndTheShareSheetNameThisApplication) {
    // Set so that the store page is built from this application's own identifier and not from the
    // game's default one.
    world.facilities().application.identifier = "com.routeline.test";
    openMenu();
    tap("Canvas/MainPanel/MoreGames");
    tap("Canvas/MainPanel/RateUs");
    tap("Canvas/MainPanel/Share");
    // Sharing opens no page; its text goes to the log, which is why three taps give only two
    // entries here.
    EXPECT_THAT(world.facilities().application.openedURLs(),
                ElementsAre("https://routeline.example/store/developer",
                            "https://routeline.example/store/details?id=com.routeline.test"));
    EXPECT_TRUE(logged("Share \"Routeline\": https://routeline.example/store/details?id=com.routeline.test"));
    EXPECT_EQ(menuClicks(), 3u);
}

TEST_F(MenuTest, WithoutAnIdentifierTheDetailsPageNamesTheGamesOwn) {
    openMenu();
    // This address already has a query, so the identifier has to be joined with an ampersand and
    // not with a second question mark.
    menu().detailsPageUrl = "https://routeline.example/store?lang=en";
    menu().RateUs();
    EXPECT_THAT(world.facilities().application.openedURLs(),
                ElementsAre("https://routeline.example/store?lang=en&id=com.routeline.bus"));
    EXPECT_TRUE(logged("the application has no identifier; the store page names com.routeline.bus"));
}

TEST_F(MenuTest, QuitAsksTheApplicationToEndWithoutAClick) {
    openMenu();
    tap("Canvas/MainPanel/Exit");
    EXPECT_THAT(shownPanels(), ElementsAre("QuitPanel"));
    // Counted after the tap on Exit, so only a click made by the confirming button could change
    // the number.
    const std::size_t clicks = menuClicks();
    tap("Canvas/QuitPanel/Yes");
    // The request is only recorded by the headless application, so the test can go on after it.
    EXPECT_TRUE(world.facilities().application.quitRequested());
    EXPECT_EQ(menuClicks(), clicks);
}

// ---- Every frame ----

TEST_F(MenuTest, TheCashTextFollowsTheSavedCashTheNextFrame) {
    store.SetInt("cash", 1500);
    openMenu();
    EXPECT_EQ(text("Canvas/Cash"), "1500");
    // Writes to the store behind the menu's back. Nothing tells the menu about it; the text is
    // brought up to date as frames run, so one frame is needed before reading it.
    game::addCash(store, 500);
    frames(1);
    EXPECT_EQ(text("Canvas/Cash"), "2000");
}

TEST_F(MenuTest, TheClickWaitsForTheSoundGate) {
    openMenu();
    // At start the menu has saved the volume as a float, which reads as 0 when taken as an
    // integer, so the gate is open.
    menu().BtnClickSound();
    EXPECT_EQ(menuClicks(), 1u);
    store.SetInt("sound", 1); // a volume written as a whole number closes the gate
    menu().BtnClickSound();
    EXPECT_EQ(menuClicks(), 1u);
}

} // namespace

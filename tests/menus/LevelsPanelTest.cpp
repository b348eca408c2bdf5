/*
 * Runs one set of tests on both level lists, career and free mode, inside the game's own menu
 * scene. A Track row supplies the names, keys and timings in which the lists differ, and the
 * helpers of LevelList use it to pick the menu call and the panel class. A test stores the two
 * counters, shows the list, lets a frame pass for it to draw, then presses buttons and reads back
 * sprites, captions, triggers, status and ad requests. Counters have to be stored before showList,
 * because the drawing works from them.
 */
#include "menus/LevelsPanel.h"

#include "MenuFixture.h"
#include "menus/LevelsPanel1.h"
#include "rl/anim/Animator.h"

#include <climits>
#include <gmock/gmock.h>

using game::MenuManager;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

constexpr const char* kCaption1 = "Watch a video to unlock";
constexpr const char* kCaption2 = "Watch a video to try";

// What tells the two tracks' lists apart.
struct Track {
    const char* name;
    const char* panel;
    const char* openKey;
    const char* playedKey;
    // Points at a static member of MenuManager, so it can still be read when the menu scene is
    // gone.
    int* levelNum;
    // Seconds from the unlock reward to the redraw of the list.
    float redrawDelay;
    // Whether the redraw puts a played button that was caught mid-pulse back to scale 1.
    bool resetsPlayedScale;
};

void PrintTo(const Track& t, std::ostream* os) {
    *os << t.name;
}

class LevelList : public menutest::MenuTest, public ::testing::WithParamInterface<Track> {
public:
    const Track& track() const { return GetParam(); }
    // There are only two rows, so whatever is not called career is treated as free mode throughout
    // the helpers.
    bool career() const { return std::string(track().name) == "career"; }

    void counters(int L, int P) {
        store.SetInt(track().openKey, L);
        store.SetInt(track().playedKey, P);
    }
    // Opens the menu and the track's list; the list draws itself in the next frame.
    void showList() {
        openMenu();
        career() ? menu().SelectCareerMode() : menu().SelectSignMode();
        frames(1);
    }
    std::string button(int i) {
        // Indexes start at 0 and object names at 1, padded to two digits: 0 gives Level01, 8 gives
        // Level09 and 9 gives Level10.
        const std::string number = std::to_string(i + 1);
        return std::string("Canvas/") + track().panel + "/Levels/Level" + (i < 9 ? "0" : "") + number;
    }
    std::string caption(int i) { return text(button(i) + "/Lock/Caption"); }
    // All three signs must agree for a level to count as open; a false result needs only one of
    // them to fail.
    bool open(int i) {
        return get<rl::ui::Button>(button(i)).interactable && shown(button(i) + "/Open") &&
               !shown(button(i) + "/Lock");
    }
    bool played(int i) { return sprite(button(i)) == "level_played"; }
    bool pulsing(int i) { return get<rl::Animator>(button(i)).enabled(); }
    // Goes through last() and not the live instance, so the status can be read after the scene
    // change, when the instance is empty. The casts are needed because each panel class has its
    // own enum.
    int status() const {
        return career() ? static_cast<int>(game::LevelsPanel::instance.last()->_status)
                        : static_cast<int>(game::LevelsPanel1::instance.last()->_status);
    }
    // Calls the panel's reward method directly in place of a finished video, so it works without
    // an ads manager. It needs the live instance, so the list must have been shown first.
    void reward() {
        career() ? game::LevelsPanel::instance->Level_rewarded()
                 : game::LevelsPanel1::instance->Level_rewarded();
    }
    std::vector<int> withTriggers() {
        std::vector<int> out;
        for (int i = 0; i < 20; ++i) {
            if (hasTrigger(button(i))) {
                out.push_back(i);
            }
        }
        return out;
    }
    static std::vector<int> range(int from, int to) {
        std::vector<int> out;
        for (int i = from; i <= to; ++i) {
            out.push_back(i);
        }
        return out;
    }
    int L() { return store.GetInt(track().openKey); }
    int P() { return store.GetInt(track().playedKey); }
};

// These mirror the values of level_selector in both panel classes as status() returns them.
// Reordering either enum means changing them too.
constexpr int kRide = 0;
constexpr int kUnlock = 1;
constexpr int kNone = 2;

TEST_P(LevelList, AFreshInstallOpensLevelZeroAndOffersTheNext) {
    showList();
    EXPECT_EQ(text(std::string("Canvas/") + track().panel + "/Progress"), "<color=yellow>0</color> / 20");
    EXPECT_TRUE(open(0));
    EXPECT_FALSE(played(0));
    EXPECT_TRUE(pulsing(0));
    EXPECT_TRUE(pulsing(1));
    // With the counter at 0, level 1 carries the unlock offer and pulses, level 2 offers a trial,
    // and the rest are locked without a caption.
    for (int i = 1; i < 20; ++i) {
        EXPECT_FALSE(open(i)) << i;
        EXPECT_FALSE(played(i)) << i;
        EXPECT_EQ(pulsing(i), i == 1) << i;
    }
    EXPECT_EQ(caption(1), kCaption1);
    EXPECT_EQ(caption(2), kCaption2);
    EXPECT_EQ(caption(3), "");
    EXPECT_EQ(withTriggers(), range(1, 19));
    EXPECT_EQ(status(), kNone);
}

TEST_P(LevelList, APressOnTheFirstLockedLevelAsksForTheUnlockVideoAtOnce) {
    withAds();
    showList();
    // Drops the calls made while the menu started, so that the list below holds only what the
    // press asks for.
    clearAdCalls();
    down(button(1));
    EXPECT_THAT(adCalls(), ElementsAre("RequestRewarded Rewarded_Level_Unlock"));
    EXPECT_EQ(status(), kUnlock);
    up(button(1));
    // The request belongs to the press; the release must not add a second one.
    EXPECT_THAT(adCalls(), ElementsAre("RequestRewarded Rewarded_Level_Unlock"));
}

TEST_P(LevelList, ATrialNeedsAFullClickOnTheSameLevel) {
    withAds();
    showList();
    clearAdCalls();
    down(button(5));
    EXPECT_THAT(adCalls(), ElementsAre());
    // Pressed on one level and released on another, which is no click on either.
    up(button(6));
    EXPECT_THAT(adCalls(), ElementsAre());
    EXPECT_EQ(status(), kNone);
    tap(button(5));
    EXPECT_THAT(adCalls(), ElementsAre("RequestRewarded Rewarded_Level_Unlock"));
    EXPECT_EQ(status(), kRide);
    // The level number is already set when the video is asked for, before any reward.
    EXPECT_EQ(*track().levelNum, 5);
}

TEST_P(LevelList, ARefusedVideoChangesNothingButTheStatus) {
    showList();
    down(button(1));
    // This test creates no ads manager, so no reward can come. The wait shows that nothing is
    // unlocked later either, while the status keeps what the press set.
    seconds(2);
    EXPECT_EQ(L(), 0);
    EXPECT_EQ(P(), 0);
    EXPECT_EQ(status(), kUnlock);
    EXPECT_EQ(withTriggers(), range(1, 19));
}

TEST_P(LevelList, TheUnlockRewardOpensTheTappedLevelAndRedrawsAfterItsDelay) {
    showList();
    at(button(0)).transform().setLocalScale({1.2f, 1.2f, 1.2f}); // caught mid-pulse
    down(button(1));
    reward();
    EXPECT_EQ(L(), 1);
    EXPECT_EQ(P(), 1);
    // The triggers go at once, before the redraw, so no locked level reacts during the delay.
    EXPECT_TRUE(withTriggers().empty());
    // Looks 0.05 seconds before the delay ends and again 0.05 seconds after it: for a delay of 0.5
    // that is at 0.45 and 0.55.
    seconds(static_cast<double>(track().redrawDelay) - 0.05);
    EXPECT_FALSE(open(1));
    seconds(0.1);
    EXPECT_TRUE(played(0));
    EXPECT_FALSE(pulsing(0));
    EXPECT_EQ(at(button(0)).transform().localScale().x, track().resetsPlayedScale ? 1.0f : 1.2f);
    EXPECT_TRUE(open(1));
    EXPECT_FALSE(played(1));
    EXPECT_TRUE(pulsing(1));
    EXPECT_TRUE(pulsing(2));
    EXPECT_EQ(caption(2), kCaption1);
    EXPECT_EQ(caption(3), kCaption2);
    EXPECT_EQ(withTriggers(), range(2, 19));
    EXPECT_EQ(text(std::string("Canvas/") + track().panel + "/Progress"), "<color=yellow>1</color> / 20");
    // Level 2 now holds the unlock offer: a press asks at once.
    down(button(2));
    EXPECT_EQ(status(), kUnlock);
}

TEST_P(LevelList, ATrialRewardStartsTheLockedLevelAndKeepsItsStatusIntoTheDrivingScene) {
    withAds();
    counters(3, 3);
    showList();
    clearAdCalls();
    tap(button(7));
    EXPECT_EQ(status(), kRide);
    EXPECT_EQ(*track().levelNum, 7);
    reward();
    // The loading panel must come on between 0.2 and 0.3 seconds after the reward.
    seconds(0.2);
    EXPECT_THAT(shownPanels(), Not(Contains("LoadingPanel")));
    seconds(0.1);
    EXPECT_THAT(shownPanels(), ElementsAre("LoadingPanel"));
    // Long enough for the one second that the loading panel waits and for the load after it.
    seconds(1.5);
    ASSERT_EQ(world.activeScene()->name(), "GameScene");
    EXPECT_FALSE(game::LevelsPanel::instance || game::LevelsPanel1::instance);
    EXPECT_EQ(status(), kRide);
    EXPECT_EQ(*track().levelNum, 7);
    // A trial lends the level for one ride, so neither counter moves.
    EXPECT_EQ(L(), 3);
    EXPECT_EQ(P(), 3);
    // A trial starts with no interstitial of its own.
    EXPECT_THAT(adCalls(), ElementsAre("RequestRewarded Rewarded_Level_Unlock", "HideBannerAd"));
}

TEST_P(LevelList, AtNineteenTheLastLevelIsOpenAndNothingIsOffered) {
    counters(19, 19);
    showList();
    for (int i = 0; i < 19; ++i) {
        EXPECT_TRUE(played(i)) << i;
        EXPECT_FALSE(pulsing(i)) << i;
    }
    EXPECT_TRUE(open(19));
    EXPECT_FALSE(played(19));
    EXPECT_TRUE(pulsing(19));
    // Triggers sit on locked levels only, and with the counter at 19 none is left.
    EXPECT_TRUE(withTriggers().empty());
    // Every overlay is off, so no caption shows.
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(shown(button(i) + "/Lock/Caption")) << i;
    }
}

TEST_P(LevelList, AtTwentyEveryLevelIsPlayedAndStill) {
    counters(20, 20);
    showList();
    EXPECT_EQ(text(std::string("Canvas/") + track().panel + "/Progress"), "<color=yellow>20</color> / 20");
    // A counter of 20 lies past the last index, so no level is the current one and none pulses.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(open(i)) << i;
        EXPECT_TRUE(played(i)) << i;
        EXPECT_FALSE(pulsing(i)) << i;
    }
    EXPECT_TRUE(withTriggers().empty());
}

TEST_P(LevelList, ShownAgainInTheSameVisitTheLockedLevelsReactAgain) {
    withAds();
    showList();
    menu().BackBtnFun();
    // Removed triggers disappear at the end of a frame, so one must pass before they are counted.
    frames(1);
    EXPECT_TRUE(withTriggers().empty());
    career() ? menu().SelectCareerMode() : menu().SelectSignMode();
    // No frame has run since the list was shown again: the triggers return within the call itself,
    // unlike the first drawing.
    EXPECT_EQ(withTriggers(), range(1, 19));
    clearAdCalls();
    down(button(1));
    EXPECT_THAT(adCalls(), ElementsAre("RequestRewarded Rewarded_Level_Unlock"));
}

TEST_P(LevelList, HiddenAndShownWithinOneCallTheTriggersStay) {
    showList();
    // SelectTime picks the panel by these flags, so they are set by hand to match the track.
    MenuManager::CareerMode = career();
    MenuManager::FreeMode = !career();
    menu().SelectTime("Day"); // hides every panel, then shows the career list again (the store for free mode)
    frames(1);                // the triggers taken off go at the end of the frame; new ones stay
    EXPECT_EQ(withTriggers(), career() ? range(1, 19) : std::vector<int>{});
}

TEST_P(LevelList, CountersFromADamagedSaveDrawWithinTheButtons) {
    // A negative counter opens no level, not even level 0, and one far above twenty opens them
    // all. INT_MAX is included because adding one to it would overflow. The progress text still
    // shows the stored number as it is.
    for (const int bad : {-3, 1000, INT_MAX}) {
        counters(bad, bad);
        showList();
        EXPECT_EQ(text(std::string("Canvas/") + track().panel + "/Progress"),
                  "<color=yellow>" + std::to_string(bad) + "</color> / 20");
        EXPECT_EQ(open(0), bad >= 0) << bad;
        EXPECT_EQ(open(19), bad >= 0) << bad;
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, LevelList,
                         ::testing::Values(Track{"career", "levelPanel", "levels", "levels_career",
                                                 &MenuManager::LevelNum, 0.5f, true},
                                           Track{"free", "SignMode", "levels2", "levels_free",
                                                 &MenuManager::LevelNum2, 0.15f, false}),
                         [](const ::testing::TestParamInfo<Track>& p) { return std::string(p.param.name); });

} // namespace

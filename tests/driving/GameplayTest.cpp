// The level controller in the game's own driving scene: what a player sees and hears, and what it asks
// of the vehicle controller and the ads manager, where a scenario can't look.
#include "GameSceneFixture.h"
#include "ads/AdsManager.h"
#include "rl/physics/Rigidbody.h"
#include "rl/render/Camera.h"
#include "rl/ui/Image.h"

#include <gmock/gmock.h>
#include <set>
#include <string>
#include <vector>

using namespace drivingtest;
using game::CameraMode;
using game::InputMode;
using game::VehicleSettings;
using ::testing::ElementsAre;

namespace {

rl::Vec3 positionOf(rl::GameObject& o) {
    return o.transform().position();
}

// Compares each axis on its own, so the points may lie slightly further apart than the tolerance
// along a diagonal.
void expectNear(const rl::Vec3& a, const rl::Vec3& b, float tolerance = 0.05f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// This fixture has the same name as the level controller, so the controller has to be written
// game::Gameplay in this namespace.
class Gameplay : public GameSceneTest {};

// ---- Pause and resume ----

TEST_F(Gameplay, PauseFreezesTheBusAndTheSoundButNotTheGame) {
    start(Mode::freeDrive);
    gameplay().EngineOn();
    world().facilities().input.setAxis("Vertical", 1);
    seconds(2);
    world().facilities().input.setAxis("Vertical", 0);
    // Taken before the pause: 0.05 + 0.15 + 1 s run until it is compared, so about 1.2 s must have
    // been added if game time never stopped.
    const double scaledBefore = world().time().time;

    gameplay().onPause();
    seconds(0.05);
    EXPECT_FALSE(bus().rigidbody()->isKinematic) << "the freeze waits 0.1 s of game time and a frame";
    EXPECT_FALSE(world().facilities().audio.pause());
    // Brings the wait to 0.2 s, past the 0.1 s delay and the extra frame.
    seconds(0.15);
    EXPECT_TRUE(bus().rigidbody()->isKinematic);
    EXPECT_TRUE(world().facilities().audio.pause());
    EXPECT_FLOAT_EQ(world().timeScale(), 1.0f);
    const rl::Vec3 frozenAt = bus().transform().position();
    seconds(1);
    expectNear(bus().transform().position(), frozenAt, 0.001f);
    EXPECT_GT(world().time().time - scaledBefore, 1.1) << "game time runs on through the pause";

    // The pause left the time scale at 1, so it is set to 0 here; otherwise the check after
    // onResume would pass even if nothing restored it.
    world().setTimeScale(0);
    gameplay().onResume();
    EXPECT_FALSE(world().facilities().audio.pause());
    EXPECT_FLOAT_EQ(world().timeScale(), 1.0f);
    // The sound is back at once, but the bus is let go later: still frozen 0.1 s after the resume,
    // free at 0.2 s.
    seconds(0.1);
    EXPECT_TRUE(bus().rigidbody()->isKinematic);
    seconds(0.1);
    EXPECT_FALSE(bus().rigidbody()->isKinematic);
}

TEST_F(Gameplay, LeavingThroughRestartOrMenuUnpausesTheSound) {
    start(Mode::freeDrive);
    gameplay().onPause();
    seconds(0.3);
    ASSERT_TRUE(world().facilities().audio.pause());
    gameplay().restart();
    EXPECT_FALSE(world().facilities().audio.pause());
    // The restarted scene comes up with this frame, so the second pause acts on a new level
    // controller.
    frames(1);
    gameplay().onPause();
    seconds(0.3);
    ASSERT_TRUE(world().facilities().audio.pause());
    gameplay().onMenu();
    EXPECT_FALSE(world().facilities().audio.pause());
}

// ---- Notification ----

TEST_F(Gameplay, EachNotificationIsHiddenTwoRealSecondsAfterItWasShown) {
    start(Mode::career);
    rl::Animator& banner = component<rl::Animator>("Canvas/Notification");
    // With game time stopped, the hide can only come if it is timed in real seconds.
    world().setTimeScale(0);
    gameplay().ShowNotification();
    EXPECT_TRUE(banner.GetBool("show"));
    seconds(1);
    gameplay().ShowNotification();
    // 1.95 s after the first showing and 0.95 s after the second, so the banner is still up; the
    // next 0.1 s passes the 2 s mark of the first.
    seconds(0.95);
    EXPECT_TRUE(banner.GetBool("show"));
    seconds(0.1);
    EXPECT_FALSE(banner.GetBool("show")) << "the first one's hide comes 1 s after the second was shown";
    seconds(1);
    EXPECT_FALSE(banner.GetBool("show"));

    // GetBool can't tell whether the second hide came, as the value is already false by then. The
    // history keeps every set, including those that change nothing.
    std::vector<bool> sets;
    for (const auto& s : banner.history()) {
        ASSERT_EQ(s.name, "show");
        sets.push_back(std::get<bool>(s.value));
    }
    EXPECT_THAT(sets, ElementsAre(true, true, false, false)) << "the second one's hide came too";
}

// ---- Control modes ----

struct ControlCase {
    const char* name;
    // A negative value means the key is not written at all, as on a fresh installation.
    int saved;
    InputMode mode; // after the scene loads, starting from tilt
    bool steerSelected;
    bool buttonsSelected;
    bool arrowsFaceShown; // lr_btn
};

// Runs the one test body below once for each row of kControls.
class ControlModes : public GameSceneTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlModes, TheSavedChoiceSetsTheInputModeIconsAndToggle) {
    const ControlCase& c = GetParam();
    if (c.saved >= 0) {
        store().SetInt("control", c.saved);
    }
    // Set before the scene loads, so the rows that expect another mode show that loading changed
    // it.
    VehicleSettings::instance().inputMode = InputMode::Tilt;
    start(Mode::career);
    gameplay().StartGame();
    const game::Gameplay& g = gameplay();
    EXPECT_EQ(VehicleSettings::instance().inputMode, c.mode);
    EXPECT_EQ(component<rl::ui::Image>("Canvas/GameplayPanel/SteerIcon").color,
              c.steerSelected ? g.selected_clr : g.un_selected_clr);
    EXPECT_EQ(component<rl::ui::Image>("Canvas/GameplayPanel/ButtonsIcon").color,
              c.buttonsSelected ? g.selected_clr : g.un_selected_clr);
    // The two button faces share one place in the expectations: exactly one of them is shown in
    // each case.
    EXPECT_EQ(object("Canvas/GameplayPanel/LrBtn").activeInHierarchy(), c.arrowsFaceShown);
    EXPECT_EQ(object("Canvas/GameplayPanel/SteerBtn").activeInHierarchy(), !c.arrowsFaceShown);
    // Loading must leave the saved choice as it was; a key that was never written reads 0.
    EXPECT_EQ(store().GetInt("control"), c.saved < 0 ? 0 : c.saved);
}

// A missing key and 0 both give the steering wheel, but neither icon is highlighted, which sets
// them apart from a wheel chosen with 2. Tilt highlights no icon either.
const ControlCase kControls[] = {
    {"FreshInstallation", -1, InputMode::SteeringWheel, false, false, true},
    {"NotChosen", 0, InputMode::SteeringWheel, false, false, true},
    {"Tilt", 1, InputMode::Tilt, false, false, true},
    {"SteeringWheel", 2, InputMode::SteeringWheel, true, false, true},
    {"ArrowButtons", 3, InputMode::TouchScreen, false, true, false},
};

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Gameplay, ControlModes, ::testing::ValuesIn(kControls),
                         [](const auto& p) { return std::string(p.param.name); });

// Starting from the arrow buttons, three switches go through the wheel and tilt and come back to
// the arrows. The store still holds 3 at the end, so neither changeControl nor Control writes the
// choice.
TEST_F(Gameplay, QuickSwitchesCycleTheInputModeWithoutSavingIt) {
    store().SetInt("control", 3);
    start(Mode::career);
    VehicleSettings& vehicles = VehicleSettings::instance();
    ASSERT_EQ(vehicles.inputMode, InputMode::TouchScreen);
    std::vector<InputMode> seen;
    for (int i = 0; i < 3; ++i) {
        gameplay().changeControl();
        seen.push_back(vehicles.inputMode);
    }
    EXPECT_THAT(seen, ElementsAre(InputMode::SteeringWheel, InputMode::Tilt, InputMode::TouchScreen));
    gameplay().Control(1);
    EXPECT_EQ(vehicles.inputMode, InputMode::Tilt);
    // A number that stands for no mode leaves the last valid one in place.
    gameplay().Control(7);
    EXPECT_EQ(vehicles.inputMode, InputMode::Tilt);
    gameplay().Control(2);
    EXPECT_EQ(vehicles.inputMode, InputMode::SteeringWheel);
    EXPECT_EQ(store().GetInt("control"), 3);

    const int clicks = playsOf("click");
    gameplay().Change_Control_gameplay(4);
    EXPECT_EQ(playsOf("click"), clicks) << "a value outside 0..3 does nothing, not even the click";
    EXPECT_EQ(store().GetInt("control"), 3);
}

// ---- Gearbox ----

TEST_F(Gameplay, OnlyTheFreeModeTrackDrivesWithAManualGearbox) {
    // Mode and level are both needed here: level index 2 of free mode is the track with the manual
    // gearbox.
    start(Mode::freeMode, 2);
    EXPECT_FALSE(VehicleSettings::instance().automaticGear);
    EXPECT_FALSE(VehicleSettings::instance().automaticReverse);
    // The restart takes effect with the next frame, so the flags changed after this call still
    // decide the mode of the new scene.
    gameplay().restart();
    game::MenuManager::FreeMode = false;
    game::MenuManager::CareerMode = true;
    frames(1);
    EXPECT_TRUE(VehicleSettings::instance().automaticGear);
    EXPECT_TRUE(VehicleSettings::instance().automaticReverse);
}

// ---- Respawn and spawn points ----

TEST_F(Gameplay, FreeModeRespawnsAtTheParkingPlace) {
    start(Mode::freeMode, 0);
    rl::GameObject& park = object("SpawnPoints/ParkPos");
    // The second round respawns a bus that already stands at the place and has been released, so
    // the freeze and release must work again.
    for (int i = 0; i < 2; ++i) {
        gameplay().Respawn();
        EXPECT_TRUE(bus().rigidbody()->isKinematic);
        // No frame has run since the respawn, so the bus must be moved within the call itself.
        expectNear(positionOf(*bus().gameObject()), positionOf(park));
        EXPECT_LT(rl::angle(bus().transform().rotation(), park.transform().rotation()), 0.5f);
        // The body is held kinematic at first and must be back under physics within 0.2 s.
        seconds(0.2);
        EXPECT_FALSE(bus().rigidbody()->isKinematic);
    }
}

// The respawned bus stands where it was put, engine off and pedals up, on every free-mode level: the
// parking place is clear of the buildings of each.
TEST_F(Gameplay, FreeModeRespawnLeavesTheBusStandingStillAtTheParkingPlace) {
    // Each round loads the scene anew within one test. The indices count from 0, so the trace
    // names levels 1, 2, 10 and 20.
    for (const int level : {0, 1, 9, 19}) {
        SCOPED_TRACE(::testing::Message() << "free-mode level " << level + 1);
        start(Mode::freeMode, level);
        seconds(1.5);
        gameplay().Respawn();
        // Long enough for the bus to be released and for a push from an overlapping collider to
        // show as speed or as a shift of more than 0.5 m.
        seconds(1.5);
        EXPECT_LT(bus().speed(), 3.0f);
        EXPECT_LT(rl::distance(positionOf(*bus().gameObject()), positionOf(object("SpawnPoints/ParkPos"))),
                  0.5f);
    }
}

TEST_F(Gameplay, CareerSpawnsAndRespawnsAtOneOfTheFourStartsAtRandom) {
    start(Mode::career, 0);
    std::vector<rl::Vec3> starts;
    for (int i = 1; i <= 4; ++i) {
        starts.push_back(positionOf(object("SpawnPoints/Start" + std::to_string(i))));
    }
    // Gives the index of the start within 0.1 of the bus, or -1 if it stands at none, so an
    // in-between position counts as a failure.
    auto startIndex = [&]() {
        const rl::Vec3 at = positionOf(*bus().gameObject());
        for (std::size_t i = 0; i < starts.size(); ++i) {
            if (rl::distance(at, starts[i]) < 0.1f) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    EXPECT_NE(startIndex(), -1) << "the bus is placed at a start when the scene loads";
    std::set<int> used;
    for (int i = 0; i < 16; ++i) {
        gameplay().Respawn();
        const int at = startIndex();
        EXPECT_NE(at, -1);
        used.insert(at);
        seconds(0.2);
    }
    // If the four starts are equally likely, 16 draws all give the same one with a chance of
    // (1/4)^15, about one in a billion.
    EXPECT_GT(used.size(), 1u) << "a new start is drawn each time";
}

// ---- Cameras ----

struct ViewCase {
    CameraMode from;
    CameraMode to;
};

// Runs the swap test once for each camera mode listed below, each time in a newly loaded scene.
class CameraViews : public GameSceneTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(CameraViews, TheViewButtonSwapsOnlyChaseAndWheel) {
    start(Mode::freeDrive);
    auto& camera = component<game::VehicleCamera>("ZamCamera");
    camera.cameraMode = GetParam().from;
    // The click is expected in every case, also for the modes that the button leaves unchanged.
    const int clicks = playsOf("click");
    gameplay().changeCameraView();
    EXPECT_EQ(camera.cameraMode, GetParam().to);
    EXPECT_EQ(playsOf("click"), clicks + 1);
}

// Only TPS and WHEEL change into each other; the other four modes map to themselves.
INSTANTIATE_TEST_SUITE_P(Gameplay, CameraViews,
                         ::testing::Values(ViewCase{CameraMode::TPS, CameraMode::WHEEL},
                                           ViewCase{CameraMode::WHEEL, CameraMode::TPS},
                                           ViewCase{CameraMode::FPS, CameraMode::FPS},
                                           ViewCase{CameraMode::FIXED, CameraMode::FIXED},
                                           ViewCase{CameraMode::CINEMATIC, CameraMode::CINEMATIC},
                                           ViewCase{CameraMode::TOP, CameraMode::TOP}));

TEST_F(Gameplay, TheDrivingCameraComesOnWhenTheIntroEnds) {
    // The level index counts from 0, so 2 loads the objects under Level03.
    start(Mode::career, 2);
    rl::Camera& driving = component<rl::Camera>("ZamCamera");
    EXPECT_FALSE(driving.enabled());
    EXPECT_TRUE(object("Levels/Career/Level03/IntroCam").activeInHierarchy());
    EXPECT_EQ(gameplay().ActionCam.get(), &component<rl::Camera>("ActionCam"));
    gameplay().skipAnimation();
    // Checked without running a frame: skipping the intro must switch the cameras within the call.
    EXPECT_TRUE(driving.enabled());
    EXPECT_FALSE(object("Levels/Career/Level03/IntroCam").activeInHierarchy());
}

TEST_F(Gameplay, FreeDriveStartsWithTheDrivingCamera) {
    start(Mode::freeDrive);
    EXPECT_TRUE(component<rl::Camera>("ZamCamera").enabled());
    EXPECT_EQ(component<rl::ui::Canvas>("Zam_Canvas").renderMode,
              rl::ui::Canvas::RenderMode::ScreenSpaceOverlay);
}

TEST_F(Gameplay, OrbitCounterAlternatesWithoutAnOrbitCamera) {
    start(Mode::freeDrive);
    EXPECT_EQ(gameplay().camCounter(), 1);
    gameplay().cam_change();
    gameplay().cam_change();
    EXPECT_EQ(gameplay().camCounter(), 3);
}

// ---- Sounds ----

TEST_F(Gameplay, ClicksEngineAndResultJinglesPlay) {
    // Written before the scene loads, since the volume is expected to be in place after the first
    // frame.
    store().SetFloat("sound", 0.7f);
    start(Mode::career);
    EXPECT_FLOAT_EQ(world().facilities().audio.volume(), 0.7f);
    const int clicks = playsOf("click");
    gameplay().skipAnimation();
    gameplay().StartGame();
    // skipAnimation and StartGame account for one click each.
    EXPECT_EQ(playsOf("click"), clicks + 2) << "a \"sound\" written as a float lets the clicks play";
    gameplay().EngineOn();
    EXPECT_EQ(playsOf("engine_start"), 1);
    EXPECT_TRUE(bus().engineRunning);

    gameplay().OnComplete();
    EXPECT_EQ(playsOf("level_complete"), 1);
    // The coin sound comes from a counter that runs over time, so it needs frames after
    // OnComplete.
    seconds(1.1);
    EXPECT_EQ(playsOf("coin"), 1) << "the panel's own counter plays the coin sound";
    gameplay().OnFailed();
    EXPECT_EQ(playsOf("level_failed"), 1);
}

// The counterpart of the test above: there "sound" is stored as the float 0.7 and the clicks play,
// here it is the int 1 and both the clicks and the completion jingle stay silent.
TEST_F(Gameplay, ClicksStaySilentWhileTheSoundKeyReadsAsANonZeroInt) {
    store().SetInt("sound", 1);
    start(Mode::career);
    const int clicks = playsOf("click");
    gameplay().skipAnimation();
    gameplay().OnComplete();
    EXPECT_EQ(playsOf("click"), clicks);
    EXPECT_EQ(playsOf("level_complete"), 0);
    gameplay().EngineOn();
    EXPECT_EQ(playsOf("engine_start"), 1) << "the engine start has no gate";
}

TEST_F(Gameplay, FailureSilencesABusWithEngineAudioOnly) {
    start(Mode::freeDrive);
    rl::GameObject& sources = object("Buses/Bus1/All Audio Sources");
    // The case that leaves the sources active goes first, because the second failure switches them
    // off and nothing here turns them on again.
    bus().audioType = game::AudioType::off;
    gameplay().OnFailed();
    EXPECT_TRUE(sources.activeInHierarchy());
    bus().audioType = game::AudioType::simple;
    gameplay().OnFailed();
    EXPECT_FALSE(sources.activeInHierarchy());
}

// ---- Outside input ----

TEST_F(Gameplay, ASavedBusOutOfRangeDrivesTheFirstBusWithAClearError) {
    store().SetInt("currentPlayer", 9);
    start(Mode::career);
    EXPECT_TRUE(object("Buses/Bus1").activeInHierarchy());
    EXPECT_EQ(bus().gameObject(), &object("Buses/Bus1"));
    EXPECT_TRUE(
        log->contains("the saved \"currentPlayer\" is 9, which is not one of the 5 buses of this scene; "
                      "the first bus is driven"));
    gameplay().OnComplete();
    // The reward reaches the saved cash some time after completion, so the total is read after 3.1
    // s.
    seconds(3.1);
    EXPECT_EQ(store().GetInt("cash"), 2000);
}

TEST_F(Gameplay, ALevelOutsideTheTrackShowsNoLevelAndSaysSo) {
    // The valid indices are 0 to 19. The controller still reports index + 1, hence 26, and the
    // mission panel opens even though no level is shown.
    start(Mode::career, 25);
    EXPECT_TRUE(
        log->contains("MenuManager.LevelNum is 25, which is not one of the 20 career levels of this scene; "
                      "no level is shown"));
    gameplay().skipAnimation();
    EXPECT_TRUE(object("Canvas/MissionPanel").activeInHierarchy());
    EXPECT_EQ(gameplay().lvlNumber(), 26);
}

// ---- Ads ----

class GameplayAds : public GameSceneTest {
public:
    // Loads the scene with a live ads manager, as after the first scene, and runs the first frame.
    game::AdsManager& startWithAds(Mode mode, std::shared_ptr<const game::Root> config = nullptr) {
        // load is used instead of start because the manager must exist before the level
        // controller's first run, which comes with the first frame and already makes requests.
        load(mode);
        rl::GameObject* o = world().createObject("AdsManager");
        manager = o->AddComponent<game::AdsManager>();
        manager->configData = std::move(config);
        frames(1);
        return *manager;
    }
    // Empties the list as it reads it, so each expectation covers only the requests made since the
    // last call.
    std::vector<std::string> takeRequests() {
        std::vector<std::string> r = manager->requests;
        manager->requests.clear();
        return r;
    }
    // Fills in only the completion and pause units, the two interstitials that the controller
    // loads ahead.
    static std::shared_ptr<const game::Root> config() {
        auto root = std::make_shared<game::Root>();
        root->monetization.admob.ads.Interstitial_Ads.Interstitial_Level_Complete.ad_unit_id =
            "unit-complete";
        root->monetization.admob.ads.Interstitial_Ads.Interstitial_Pause.ad_unit_id = "unit-pause";
        return root;
    }
    // Not owned: the component belongs to the object created in the world. It is null until
    // startWithAds has run, so takeRequests may only be called after that.
    game::AdsManager* manager = nullptr;
};

TEST_F(GameplayAds, WithoutAConfigurationNoInterstitialIsRequested) {
    game::AdsManager& ads = startWithAds(Mode::career);
    EXPECT_TRUE(ads.isGamePlay);
    EXPECT_THAT(takeRequests(), ElementsAre("ShowBannerAd", "HideRectBannerAd"));
    gameplay().onPause();
    // Gives the pause time to ask for an interstitial; the exact list that follows shows that none
    // was requested without a configuration.
    frames(2);
    EXPECT_THAT(takeRequests(), ElementsAre("ShowBannerAd", "ShowRectBannerAd"));
    gameplay().show_pause_ad();
    gameplay().onResume();
    // show_pause_ad still asks for the ad to be shown, so a missing configuration stops only the
    // loading ahead.
    EXPECT_THAT(takeRequests(), ElementsAre("ShowInterstitialAd Interstitial_Pause", "HideRectBannerAd"));
    gameplay().OnComplete();
    EXPECT_THAT(takeRequests(),
                ElementsAre("ShowRectBannerAd", "ShowInterstitialAd Interstitial_Level_Completed"));
    gameplay().onMenu();
    EXPECT_THAT(takeRequests(), ElementsAre("HideBannerAd", "HideRectBannerAd"));
}

TEST_F(GameplayAds, WithAConfigurationTheCompletionAndPauseAdsAreLoadedAhead) {
    startWithAds(Mode::freeMode, config());
    EXPECT_THAT(takeRequests(),
                ElementsAre("ShowBannerAd", "RequestInterstitialAd Interstitial_Level_Completed",
                            "HideRectBannerAd"));
    gameplay().onPause();
    // Read before any frame runs, which separates the banner calls made within onPause from the
    // interstitial request that follows one frame later.
    EXPECT_THAT(takeRequests(), ElementsAre("ShowBannerAd", "ShowRectBannerAd"));
    frames(1);
    EXPECT_THAT(takeRequests(), ElementsAre("RequestInterstitialAd Interstitial_Pause"))
        << "on the next frame";
}

TEST_F(GameplayAds, TheAdFreeFlagSkipsEveryBannerCallButNotTheInterstitial) {
    // Saved before the scene loads, so the banner calls of the first frame are skipped too.
    store().SetInt("removeads", 1);
    startWithAds(Mode::career);
    gameplay().EngineOn();
    gameplay().onPause();
    frames(10);
    gameplay().onResume();
    gameplay().ShowBanner();
    gameplay().HideBanner();
    gameplay().ShowRect();
    gameplay().HideRect();
    gameplay().OnFailed();
    gameplay().OnComplete();
    // Nothing was taken from the list earlier, so this covers everything since the first frame:
    // one entry, from OnComplete.
    EXPECT_THAT(takeRequests(), ElementsAre("ShowInterstitialAd Interstitial_Level_Completed"));
}

TEST_F(GameplayAds, BannerWrappersAndEngineStartCallTheManager) {
    startWithAds(Mode::career);
    // Drops the requests of the scene's start, so the list below begins with the wrappers.
    takeRequests();
    gameplay().ShowBanner();
    gameplay().HideBanner();
    gameplay().ShowRect();
    gameplay().HideRect();
    gameplay().EngineOn();
    gameplay().ShowInterstitial();
    gameplay().WatchVideo();
    // The last ShowBannerAd comes from EngineOn; ShowInterstitial and WatchVideo add no entry.
    EXPECT_THAT(takeRequests(), ElementsAre("ShowBannerAd", "HideBannerAd", "ShowRectBannerAd",
                                            "HideRectBannerAd", "ShowBannerAd"));
}

} // namespace

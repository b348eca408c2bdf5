/*
 * Runs one visit to the driving scene, from set-up to leaving. Career takes its level from
 * MenuManager::LevelNum, free mode from LevelNum2, and free drive has none. Awake sets up the bus,
 * caption, controls and gears; Start then shows the level and looks up myPlayer, which later steps
 * use. Pausing, failing and completing swap panels through hidePanels, and delayed work on the bus
 * runs in coroutines that look it up again after their wait. Leaving loads a scene by name, while
 * the MenuManager statics carry the level number across.
 */
#include "driving/Gameplay.h"

#include "driving/DrivingMode.h"
#include "driving/LevelPanelStatus.h"
#include "driving/LiveComponent.h"
#include "driving/Sitting_Script.h"
#include "game/platform/Prefs.h"
#include "game/platform/VehicleSettings.h"
#include "menus/MenuManager.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "rl/physics/Rigidbody.h"
#include "state/SavedKeys.h"

#include <array>
#include <string>

namespace game {

rl::LiveRef<Gameplay> Gameplay::instance;

namespace {

// The sign briefing of each free-mode level.
constexpr std::array<const char*, kLevelsPerTrack> kSignTexts = {
    "A Single Solid Center Line Shows the Center of two way road. You are not to cross in either "
    "direction on roads marked in this manner.",
    "This is the Stop Signal. When you see this sign on the road you must stop your vehicle to get reward.",
    "This is the Traffic signal light. You Can only cross this when light is green. Stop if the light is "
    "red.",
    "This is the yield signal. When you see this signal on the road you need to slow down your vehicle to "
    "pass other vehicles.",
    "This is the Speed Limt Sign. When you see this sign on road you need to adjust your speed occording to "
    "speed limit.",
    "This is your test Level to know how much you remember the previous signals.",
    "This is the Turn Right Signal When you see this signal on road you have to take right turn.",
    "This is the Slippery Road Sign. When you see this signal on road you need to drive more carefully "
    "because the road is slippery ahead.",
    "This is the Turn Left Signal When you see this signal on road you have to take Left turn.",
    "This is the Speed Limt Sign. When you see this sign on road you need to adjust your speed occording to "
    "speed limit.",
    "This is the Road Bend Sign. This indicates that the road turns left then right so drive carefully.",
    "This is the Speed Braker Sign. This indicates that the road has Speed Brakers ahead so Drive Carefully.",
    "This is the Road Sign. This indicates that the road work is in progress ahead.",
    "This is the Not Left Turn Sign. This indicates that you can not turn left on this road.",
    "This is the No Parking Sign. This indicates that you can not Park at this place.",
    "This is the Speed Limt Sign. When you see this sign on road you need to adjust your speed occording to "
    "speed limit.",
    "This is the Not U Turn Sign. This indicates that you can not take U Turn at this place.",
    "This is the Road Closed Sign. This indicates that the road closed ahead.",
    "This is the Not Left Turn Sign. This indicates that you can not turn left on this road.",
    "This is your test Level to know how much you remember the previous signals.",
};

constexpr int kLastLevel = kLevelsPerTrack - 1;
constexpr int kSpawnPoints = 4;

// Gives null for an index outside the list and for an unset entry alike, so callers can pass a
// saved or menu number straight in and leave the null check to setActive or placeBus.
template <class T> T* at(const std::vector<rl::Ref<T>>& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)].get()
                                                               : nullptr;
}

void setActive(rl::GameObject* object, bool active) {
    if (object) {
        object->SetActive(active);
    }
}

void setColor(const rl::Ref<rl::ui::Image>& image, const rl::Color& color) {
    if (rl::ui::Image* i = image.get()) {
        i->color = color;
    }
}

void setKinematic(rl::Rigidbody* body, bool kinematic) {
    if (body) {
        body->isKinematic = kinematic;
    }
}

// Only reports: the number is left as it is, and at() later gives null for it, so no level object
// is switched on. With 20 levels, -1 and 20 are reported, while 0 and 19 are not.
void reportLevel(const char* field, int level, std::size_t count, const char* track) {
    if (level < 0 || static_cast<std::size_t>(level) >= count) {
        rl::logError(std::string("MenuManager.") + field + " is " + std::to_string(level) +
                     ", which is not one of the " + std::to_string(count) + " " + track +
                     " levels of this scene; no level is shown");
    }
}

} // namespace

void Gameplay::describe(rl::ClassBuilder<Gameplay>& c) {
    c.field("completePanel", &Gameplay::completePanel)
        .field("failPanel", &Gameplay::failPanel)
        .field("pausePanel", &Gameplay::pausePanel)
        .field("GameplayPanel", &Gameplay::GameplayPanel)
        .field("missionPanel", &Gameplay::missionPanel)
        .field("signMessage", &Gameplay::signMessage)
        .field("skip", &Gameplay::skip)
        .field("players", &Gameplay::players)
        .field("levels", &Gameplay::levels)
        .field("levels2", &Gameplay::levels2)
        .field("isOnce", &Gameplay::isOnce)
        .field("failedBool", &Gameplay::failedBool)
        .field("fadeOutImg", &Gameplay::fadeOutImg)
        .field("myPlayer", &Gameplay::myPlayer)
        .field("Zam_Canvas", &Gameplay::Zam_Canvas)
        .field("SideImgsAnim", &Gameplay::SideImgsAnim)
        .field("CompletePanelScoreTxt", &Gameplay::CompletePanelScoreTxt)
        .field("zamCam", &Gameplay::zamCam)
        .field("ZamCamera", &Gameplay::ZamCamera)
        .field("animCam", &Gameplay::animCam)
        .field("animCam2", &Gameplay::animCam2)
        .field("Notification", &Gameplay::Notification)
        .field("sentences", &Gameplay::sentences)
        .field("ActionCam", &Gameplay::ActionCam)
        .field("BtnClickSource", &Gameplay::BtnClickSource)
        .field("BtnClickSound", &Gameplay::BtnClickSound)
        .field("EngineStartSnd", &Gameplay::EngineStartSnd)
        .field("MissionImg", &Gameplay::MissionImg)
        .field("MissionSprites", &Gameplay::MissionSprites)
        .field("ArrowPointers", &Gameplay::ArrowPointers)
        .field("Confetti", &Gameplay::Confetti)
        .field("AmbientSound", &Gameplay::AmbientSound)
        .field("LvlNo", &Gameplay::LvlNo)
        .field("isGameFinished", &Gameplay::isGameFinished)
        .field("ins", &Gameplay::ins)
        .field("_start_pos", &Gameplay::_start_pos)
        .field("steer_icon", &Gameplay::steer_icon)
        .field("buttons_icon", &Gameplay::buttons_icon)
        .field("selected_clr", &Gameplay::selected_clr)
        .field("un_selected_clr", &Gameplay::un_selected_clr)
        .field("AlarmClip", &Gameplay::AlarmClip)
        .field("steer_btn", &Gameplay::steer_btn)
        .field("lr_btn", &Gameplay::lr_btn)
        .field("gear_sys", &Gameplay::gear_sys)
        .field("speedometer", &Gameplay::speedometer)
        .field("park_pos", &Gameplay::park_pos)
        .field("canorbit", &Gameplay::canorbit);
    // onPause reaches pause_delay by its name and not by a C++ call, so that string and the one
    // here have to change together.
    c.op("sentence", &Gameplay::sentence)
        .op("gameplay_once", &Gameplay::gameplay_once)
        .op("Change_Control_gameplay", &Gameplay::Change_Control_gameplay)
        .op("Control", &Gameplay::Control)
        .op("changeControl", &Gameplay::changeControl)
        .op("skipAnimation", &Gameplay::skipAnimation)
        .op("StartGame", &Gameplay::StartGame)
        .op("EngineOn", &Gameplay::EngineOn)
        .op("onPause", &Gameplay::onPause)
        .op("pause_delay", &Gameplay::pause_delay)
        .op("onResume", &Gameplay::onResume)
        .op("show_pause_ad", &Gameplay::show_pause_ad)
        .op("complete_ad", &Gameplay::complete_ad)
        .op("restart", &Gameplay::restart)
        .op("onNext", &Gameplay::onNext)
        .op("onMenu", &Gameplay::onMenu)
        .op("Test_Next", &Gameplay::Test_Next)
        .op("OnComplete", &Gameplay::OnComplete)
        .op("OnFailed", &Gameplay::OnFailed)
        .op("Failed", &Gameplay::Failed)
        .op("DisableAudios", &Gameplay::DisableAudios)
        .op("ShowNotification", &Gameplay::ShowNotification)
        .op("fadeOut", &Gameplay::fadeOut)
        .op("hidePanels", &Gameplay::hidePanels)
        .op("Respawn", &Gameplay::Respawn)
        .op("changeCameraView", &Gameplay::changeCameraView)
        .op("cam_change", &Gameplay::cam_change)
        .op("can_orbit_Can", &Gameplay::can_orbit_Can)
        .op("can_orbit_Can_not", &Gameplay::can_orbit_Can_not)
        .op("skip_new", &Gameplay::skip_new)
        .op("OnBtnClickSound", &Gameplay::OnBtnClickSound)
        .op("ShowBanner", &Gameplay::ShowBanner)
        .op("HideBanner", &Gameplay::HideBanner)
        .op("ShowRect", &Gameplay::ShowRect)
        .op("HideRect", &Gameplay::HideRect)
        .op("ShowInterstitial", &Gameplay::ShowInterstitial)
        .op("WatchVideo", &Gameplay::WatchVideo);
}

// ---- Helpers ----

SettingsStore& Gameplay::store() const {
    return prefs(*this);
}

// An out-of-range saved number falls back to 0 without being corrected in the store: with 3 buses,
// a saved 5 drives bus 0. An empty list also gives 0, for which currentBus then returns null.
int Gameplay::currentPlayerIndex() const {
    const int k = store().GetInt(keys::currentPlayer);
    return k >= 0 && static_cast<std::size_t>(k) < players.size() ? k : 0;
}

rl::GameObject* Gameplay::currentBus() const {
    return at(players, currentPlayerIndex());
}

// Goes by the vehicle VehicleSettings holds as active, whereas currentBus goes by the saved
// choice. Null when there is no such vehicle or it has no body; setKinematic accepts that.
rl::Rigidbody* Gameplay::activeBody() const {
    CarController* vehicle = VehicleSettings::instance().activePlayerVehicle();
    return vehicle ? vehicle->rigidbody() : nullptr;
}

void Gameplay::clickSound() {
    if (!clickSoundAllowed(store())) {
        return;
    }
    if (rl::AudioSource* source = BtnClickSource.get(); source && BtnClickSound) {
        source->PlayOneShot(BtnClickSound);
    }
}

// Only asks for the ad; showing it is a separate call, made in show_pause_ad or OnComplete.
// Without a manager or its configData nothing is requested.
void Gameplay::requestInterstitial(InterstitialPlacements placement) {
    AdsManager* manager = ads();
    if (!manager || !manager->configData) {
        return;
    }
    manager->RequestInterstitialAd(placement, manager->interstitialUnitId(placement), false);
}

void Gameplay::placeBus(const rl::GameObject* spot) {
    rl::GameObject* bus = currentBus();
    if (!bus || !spot) {
        return;
    }
    bus->transform().setPosition(spot->transform().position());
    bus->transform().setRotation(spot->transform().rotation());
}

// Draws 0 to 3, both ends included. If the list has fewer than four entries the index can fall
// past its end; at() then gives null and the bus stays where it is.
void Gameplay::placeAtRandomStart() {
    placeBus(at(_start_pos, world().random().rangeInclusive(0, kSpawnPoints - 1)));
}

// Reads the raw saved number and not currentPlayerIndex, whose fallback to 0 would hide the very
// value to be reported. Free drive has no level to check.
void Gameplay::reportSelectionOutOfRange() const {
    const int k = store().GetInt(keys::currentPlayer);
    if (k < 0 || static_cast<std::size_t>(k) >= players.size()) {
        rl::logError("the saved \"currentPlayer\" is " + std::to_string(k) + ", which is not one of the " +
                     std::to_string(players.size()) + " buses of this scene; the first bus is driven");
    }
    switch (drivingMode()) {
    case DrivingMode::career:
        reportLevel("LevelNum", MenuManager::LevelNum, levels.size(), "career");
        break;
    case DrivingMode::freeMode:
        reportLevel("LevelNum2", MenuManager::LevelNum2, levels2.size(), "free-mode");
        break;
    case DrivingMode::freeDrive:
        break;
    }
}

// ---- Creation and first run ----

void Gameplay::Awake() {
    instance = this;
    const DrivingMode mode = drivingMode();
    reportSelectionOutOfRange();
    if (mode == DrivingMode::freeMode) {
        sentence();
    }
    // Drawn in every mode though only career uses it, so the mode doesn't change how many random
    // numbers are taken here.
    const int a = world().random().rangeInclusive(0, kSpawnPoints - 1);
    switch (mode) {
    case DrivingMode::career:
        setActive(at(animCam, MenuManager::LevelNum), true);
        setActive(skip, true);
        // The caption counts from 1: LevelNum 4 shows as "Level No. 5".
        lvlno = MenuManager::LevelNum + 1;
        placeBus(at(_start_pos, a));
        break;
    case DrivingMode::freeMode:
        lvlno = MenuManager::LevelNum2 + 1;
        setActive(speedometer, false);
        break;
    case DrivingMode::freeDrive:
        break;
    }
    if (rl::ui::Text* caption = LvlNo.get()) {
        caption->text =
            mode == DrivingMode::freeDrive ? std::string("free Drive") : "Level No. " + std::to_string(lvlno);
    }
    setActive(currentBus(), true);
    if (rl::GameObject* tagged = world().findWithTag("ActionCam")) {
        ActionCam = tagged->GetComponent<rl::Camera>();
    }
    gameplay_once();
    Change_Control_gameplay(store().GetInt(keys::control));
    VehicleSettings& vehicles = VehicleSettings::instance();
    // Free mode is driven with both automatics off and the gear controls shown. VehicleSettings is
    // reached through a shared instance, so the other modes set the flags back to true and don't
    // rely on what an earlier level left.
    if (mode == DrivingMode::freeMode) {
        vehicles.automaticReverse = false;
        vehicles.automaticGear = false;
        setActive(gear_sys, true);
    } else {
        setActive(gear_sys, false);
        vehicles.automaticReverse = true;
        vehicles.automaticGear = true;
    }
    world().facilities().audio.setVolume(store().GetFloat(keys::sound));
}

void Gameplay::Start() {
    const DrivingMode mode = drivingMode();
    // Comes before the mode steps, because free drive and free mode open GameplayPanel further
    // down and a later call would close it again.
    hidePanels();
    rl::GameObject* bus = currentBus();
    // Replaces whatever the field held; it becomes null when the bus is missing or has no
    // CarController, and the steps that use it test for that.
    myPlayer = bus ? bus->GetComponent<CarController>() : nullptr;
    if (rl::ui::Canvas* canvas = Zam_Canvas.get()) {
        canvas->renderMode = rl::ui::Canvas::RenderMode::ScreenSpaceOverlay;
    }
    switch (mode) {
    case DrivingMode::career:
        setActive(at(levels, MenuManager::LevelNum), true);
        break;
    case DrivingMode::freeMode:
        setActive(at(levels2, MenuManager::LevelNum2), true);
        break;
    case DrivingMode::freeDrive:
        // Free drive has no briefing, so it takes the same path as a skipped intro, which enables
        // the camera and opens the driving panel.
        skipAnimation();
        setActive(at(ArrowPointers, currentPlayerIndex()), false);
        break;
    }
    if (mode == DrivingMode::freeMode) {
        StartCoroutine(waitForBusTransform());
        setActive(GameplayPanel, true);
    }
    fadeOut();
    world().setTimeScale(1.0f);
    StartCoroutine(delay());
    if (AdsManager* manager = ads()) {
        manager->isGamePlay = true;
    }
    ShowBanner();
    // Requests the completion ad early, since OnComplete shows it without asking for it first.
    complete_ad();
    HideRect();
}

// Clears the kinematic flag a second after Start. myPlayer is read after the wait, since the bus
// may be gone by then.
rl::Routine Gameplay::waitForBusTransform() {
    co_await rl::WaitForSeconds(1.0);
    if (CarController* bus = myPlayer.get()) {
        setKinematic(bus->rigidbody(), false);
    }
}

// TempPos and TempRot keep their earlier values for the first two real seconds, and longer if
// myPlayer is empty.
rl::Routine Gameplay::delay() {
    co_await rl::WaitForSecondsRealtime(2.0);
    if (CarController* bus = myPlayer.get()) {
        TempPos = bus->transform().position();
        TempRot = bus->transform().eulerAngles();
    }
}

// Picture and text are set independently, both by the 0-based LevelNum2, and where the index has
// no entry the old content stays. Index 1, for example, gives the stop signal text.
void Gameplay::sentence() {
    const int i = MenuManager::LevelNum2;
    if (rl::ui::Image* picture = MissionImg.get()) {
        if (const rl::ui::Image* sign = at(MissionSprites, i)) {
            picture->sprite = sign->sprite;
        }
    }
    if (rl::ui::Text* text = sentences.get(); text && i >= 0 && i < kLevelsPerTrack) {
        text->text = kSignTexts[static_cast<std::size_t>(i)];
    }
}

// Off and on again, so an image still active from an earlier fade comes on afresh; switching it on
// alone would change nothing.
void Gameplay::fadeOut() {
    setActive(fadeOutImg, false);
    setActive(fadeOutImg, true);
}

// Callers open their own panel after this call; the other order would close it at once.
void Gameplay::hidePanels() {
    setActive(GameplayPanel, false);
    setActive(missionPanel, false);
    setActive(signMessage, false);
    setActive(pausePanel, false);
    setActive(failPanel, false);
    setActive(completePanel, false);
}

// ---- Intro and briefing ----

void Gameplay::skipAnimation() {
    // Ends the intro and opens the mode's next step: the mission panel in career, the sign message
    // in free mode, the driving panel in free drive. StartGame is what closes the first two and
    // opens the driving panel.
    clickSound();
    const DrivingMode mode = drivingMode();
    if (mode == DrivingMode::career) {
        setActive(at(animCam, MenuManager::LevelNum), false);
    } else if (mode == DrivingMode::freeMode) {
        setActive(at(animCam2, MenuManager::LevelNum2), false);
    }
    if (rl::Camera* camera = ZamCamera.get()) {
        camera->setEnabled(true);
    }
    setActive(skip, false);
    switch (mode) {
    case DrivingMode::career:
        setActive(missionPanel, true);
        setActive(signMessage, false);
        break;
    case DrivingMode::freeMode:
        setActive(signMessage, true);
        setActive(missionPanel, false);
        break;
    case DrivingMode::freeDrive:
        setActive(GameplayPanel, true);
        break;
    }
}

void Gameplay::StartGame() {
    clickSound();
    hidePanels();
    setActive(GameplayPanel, true);
}

// ---- Control modes ----

void Gameplay::gameplay_once() {
    // Applies the saved scheme number: 0 and 2 mean the steering wheel, 1 tilt and 3 the touch
    // screen, and another number leaves the input mode alone. Change_Control_gameplay then brings
    // the icons and buttons into line; it sets the mode itself only for 2 and 3, so 0 and 1 depend
    // on the branches here.
    const int c = store().GetInt(keys::control);
    VehicleSettings& vehicles = VehicleSettings::instance();
    if (c == 0 || c == 2) {
        vehicles.inputMode = InputMode::SteeringWheel;
    } else if (c == 1) {
        vehicles.inputMode = InputMode::Tilt;
    } else if (c == 3) {
        vehicles.inputMode = InputMode::TouchScreen;
    }
    store().SetInt(keys::control, c);
    Change_Control_gameplay(c);
}

// For 3 this selects touch input, highlights buttons_icon, saves 3, shows steer_btn and hides
// lr_btn. For 0 or 1 the input mode stays, neither icon is highlighted and lr_btn shows. A number
// outside 0 to 3 returns before the store is touched, so the saved scheme survives.
void Gameplay::Change_Control_gameplay(int i) {
    if (i < 0 || i > 3) {
        return;
    }
    clickSound();
    VehicleSettings& vehicles = VehicleSettings::instance();
    if (i == 2) {
        vehicles.inputMode = InputMode::SteeringWheel;
    } else if (i == 3) {
        vehicles.inputMode = InputMode::TouchScreen;
    }
    setColor(steer_icon, i == 2 ? selected_clr : un_selected_clr);
    setColor(buttons_icon, i == 3 ? selected_clr : un_selected_clr);
    store().SetInt(keys::control, i);
    setActive(lr_btn, i != 3);
    setActive(steer_btn, i == 3);
}

// Changes the input mode for now only: nothing is saved and the icons stay, so the next Awake goes
// back to the scheme in the store. Unlike in gameplay_once, 0 does nothing here.
void Gameplay::Control(int i) {
    clickSound();
    VehicleSettings& vehicles = VehicleSettings::instance();
    if (i == 3) {
        vehicles.inputMode = InputMode::TouchScreen;
    } else if (i == 2) {
        vehicles.inputMode = InputMode::SteeringWheel;
    } else if (i == 1) {
        vehicles.inputMode = InputMode::Tilt;
    }
}

// Steps round a ring: touch screen, steering wheel, tilt, then touch screen again. As with
// Control, the choice is not saved.
void Gameplay::changeControl() {
    clickSound();
    VehicleSettings& vehicles = VehicleSettings::instance();
    switch (vehicles.inputMode) {
    case InputMode::TouchScreen:
        vehicles.inputMode = InputMode::SteeringWheel;
        break;
    case InputMode::SteeringWheel:
        vehicles.inputMode = InputMode::Tilt;
        break;
    case InputMode::Tilt:
        vehicles.inputMode = InputMode::TouchScreen;
        break;
    }
}

// ---- Engine, pause and resume ----

void Gameplay::EngineOn() {
    if (rl::AudioSource* source = BtnClickSource.get(); source && EngineStartSnd) {
        source->PlayOneShot(EngineStartSnd);
    }
    if (CarController* bus = myPlayer.get()) {
        bus->engineRunning = true;
    }
    ShowBanner();
}

// Pausing comes in two stages. The panel opens at once; 0.1 seconds later pause_delay starts
// Freez, which a frame after that makes the vehicle's body kinematic and pauses the audio. The
// time scale is not changed here.
void Gameplay::onPause() {
    clickSound();
    hidePanels();
    setActive(pausePanel, true);
    StartCoroutine(RequestPauseAd());
    ShowBanner();
    ShowRect();
    Invoke("pause_delay", 0.1f);
}

rl::Routine Gameplay::RequestPauseAd() {
    co_await rl::NextFrame();
    requestInterstitial(InterstitialPlacements::Interstitial_Pause);
}

void Gameplay::pause_delay() {
    StartCoroutine(Freez());
}

rl::Routine Gameplay::Freez() {
    co_await rl::NextFrame();
    setKinematic(activeBody(), true);
    world().facilities().audio.setPause(true);
}

// Undoes the pause. The panel and audio return at once, while the body is freed 0.15 seconds later
// by UnFreez, whose wait is in real time and so doesn't depend on the time scale.
void Gameplay::onResume() {
    clickSound();
    hidePanels();
    setActive(GameplayPanel, true);
    world().setTimeScale(1.0f);
    StartCoroutine(UnFreez());
    HideRect();
    world().facilities().audio.setPause(false);
}

rl::Routine Gameplay::UnFreez() {
    co_await rl::WaitForSecondsRealtime(0.15);
    setKinematic(activeBody(), false);
}

void Gameplay::show_pause_ad() {
    if (AdsManager* manager = ads()) {
        manager->ShowInterstitialAd(InterstitialPlacements::Interstitial_Pause);
    }
}

void Gameplay::complete_ad() {
    requestInterstitial(InterstitialPlacements::Interstitial_Level_Completed);
}

// ---- Completion and failure ----

void Gameplay::OnComplete() {
    // The complete panel is opened only after hidePanels, which would close it. Panel and ad come
    // at once, while cash and progress are left to Completed, three seconds later.
    setActive(AmbientSound, false);
    setActive(Confetti, true);
    hidePanels();
    SettingsStore& s = store();
    // The review is asked for once per installation. Only the prompt itself needs a live review
    // manager: without one the request is still noted, so it never comes later.
    if (s.GetInt(keys::review) == 0 && MenuManager::LevelNum == 6) {
        // LevelNum counts from 0, so 6 is the level captioned "Level No. 7".
        s.SetInt(keys::review, 1);
        if (canCallLive(world(), "RManager", "show_review")) {
            callLive(world(), "RManager", "show_review");
        }
    }
    setActive(completePanel, true);
    ShowRect();
    if (AdsManager* manager = ads()) {
        manager->ShowInterstitialAd(InterstitialPlacements::Interstitial_Level_Completed);
    }
    StartCoroutine(Completed());
}

// Cash is paid in every mode and whatever the scene, but progress moves only in "GameScene", and
// there only in career and free mode. The wait is in real seconds, so the time scale doesn't
// stretch it.
rl::Routine Gameplay::Completed() {
    co_await rl::WaitForSecondsRealtime(3.0);
    setActive(currentBus(), false);
    SettingsStore& s = store();
    addCash(s, kCompletionCash);
    const rl::Scene* scene = world().activeScene();
    if (!scene || scene->name() != "GameScene") {
        co_return;
    }
    switch (drivingMode()) {
    case DrivingMode::career: {
        const int played = s.GetInt(keys::levels_career);
        advanceCareerProgress(s, MenuManager::LevelNum, careerLevelIsTrial());
        if (const int now = s.GetInt(keys::levels_career); now != played) {
            rl::logInfo(std::to_string(now));
        }
        break;
    }
    case DrivingMode::freeMode:
        advanceFreeProgress(s, MenuManager::LevelNum2);
        break;
    case DrivingMode::freeDrive:
        break;
    }
}

// Failed has to follow hidePanels, which closes failPanel along with the others.
void Gameplay::OnFailed() {
    fadeOut();
    hidePanels();
    Failed();
    DisableAudios();
}

void Gameplay::Failed() {
    setActive(failPanel, true);
    ShowRect();
}

// Silences the vehicle by switching off the object found under this exact name, so renaming it in
// the scene would leave the sounds on. A vehicle whose audio type is off is skipped.
void Gameplay::DisableAudios() {
    CarController* vehicle = VehicleSettings::instance().activePlayerVehicle();
    if (!vehicle || vehicle->audioType == AudioType::off) {
        return;
    }
    setActive(vehicle->gameObject()->find("All Audio Sources"), false);
}

// ---- Leaving the level ----

void Gameplay::restart() {
    // The level numbers are MenuManager statics, so reloading the active scene brings up the same
    // level. The audio pause is lifted because Freez may have set it, and it is held by the
    // world's facilities, not by a panel.
    HideRect();
    world().facilities().audio.setPause(false);
    if (const rl::Scene* scene = world().activeScene()) {
        world().loadScene(scene->name());
    }
}

void Gameplay::onNext() {
    clickSound();
    HideRect();
    const DrivingMode mode = drivingMode();
    if (mode == DrivingMode::freeDrive) {
        return;
    }
    // A reference, so the increment below changes MenuManager's own number, which the reloaded
    // scene reads in Awake.
    int& level = mode == DrivingMode::career ? MenuManager::LevelNum : MenuManager::LevelNum2;
    // With 20 levels per track, 18 becomes 19 and the scene reloads; 19 has no successor, so
    // IsNext is set and the main menu loads instead.
    if (level > kLastLevel - 1) {
        MenuManager::IsNext = true;
        world().loadScene("MainMenu");
        return;
    }
    ++level;
    if (const rl::Scene* scene = world().activeScene()) {
        world().loadScene(scene->name());
    }
}

void Gameplay::onMenu() {
    clickSound();
    world().loadScene("MainMenu");
    world().facilities().audio.setPause(false);
    HideBanner();
    HideRect();
}

void Gameplay::Test_Next() {
    // Acts on the free-mode number whatever the mode. At the last level the number stays and
    // restart brings up the same level.
    if (MenuManager::LevelNum2 < kLastLevel) {
        ++MenuManager::LevelNum2;
    }
    restart();
}

// ---- Notification, respawn and cameras ----

void Gameplay::ShowNotification() {
    if (rl::Animator* banner = Notification.get()) {
        banner->SetBool("show", true);
    }
    StartCoroutine(HideNotification());
}

rl::Routine Gameplay::HideNotification() {
    co_await rl::WaitForSecondsRealtime(2.0);
    if (rl::Animator* banner = Notification.get()) {
        banner->SetBool("show", false);
    }
}

// The body is kinematic while the bus is moved and for 0.15 seconds after, so forces don't push it
// during the jump; UnFreez then lets go. Free mode goes back to park_pos, the other modes to a
// random start.
void Gameplay::Respawn() {
    clickSound();
    fadeOut();
    setKinematic(activeBody(), true);
    if (drivingMode() == DrivingMode::freeMode) {
        placeBus(park_pos.get());
    } else {
        placeAtRandomStart();
    }
    StartCoroutine(UnFreez());
}

void Gameplay::changeCameraView() {
    clickSound();
    if (VehicleCamera* camera = zamCam.get()) {
        // The else matters: with two separate ifs, a switch to WHEEL would be turned back to TPS
        // at once. A camera in another mode is left alone.
        if (camera->cameraMode == CameraMode::TPS) {
            camera->cameraMode = CameraMode::WHEEL;
        } else if (camera->cameraMode == CameraMode::WHEEL) {
            camera->cameraMode = CameraMode::TPS;
        }
    }
}

// Alternates by the counter's parity: an even count calls reset_view and an odd one side_view, so
// from 0 the calls run reset, side, reset.
void Gameplay::cam_change() {
    callLive(world(), "Orbit", cam_counter % 2 != 0 ? "side_view" : "reset_view");
    ++cam_counter;
}

void Gameplay::can_orbit_Can() {
    canorbit = true;
}

void Gameplay::can_orbit_Can_not() {
    canorbit = false;
}

void Gameplay::skip_new() {
    clickSound();
    // The boarding stop the bus is at is the most recently started one; a stop already left must
    // not take the skip.
    if (Sitting_Script* stop = Sitting_Script::instance.get()) {
        stop->skip_pickup_animation();
    }
}

void Gameplay::OnBtnClickSound() {
    clickSound();
}

// ---- Banners ----

void Gameplay::ShowBanner() {
    // The manager is tested first, so without one the store is not read. HideBanner, ShowRect and
    // HideRect keep to the same two conditions.
    if (AdsManager* manager = ads(); manager && !adFree(store())) {
        manager->ShowBannerAd();
    }
}

void Gameplay::HideBanner() {
    if (AdsManager* manager = ads(); manager && !adFree(store())) {
        manager->HideBannerAd();
    }
}

void Gameplay::ShowRect() {
    if (AdsManager* manager = ads(); manager && !adFree(store())) {
        manager->ShowRectBannerAd();
    }
}

void Gameplay::HideRect() {
    if (AdsManager* manager = ads(); manager && !adFree(store())) {
        manager->HideRectBannerAd();
    }
}

void Gameplay::ShowInterstitial() {
    static_cast<void>(adFree(store()));
}

void Gameplay::WatchVideo() {}

} // namespace game

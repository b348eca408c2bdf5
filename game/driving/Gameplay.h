/*
 * Declares the component that holds a driving level's state: scene references for panels, buses,
 * levels, cameras and sounds, a few progress flags, and a private level number, camera counter and
 * stored position and rotation. Most of the data is public, so other components read it straight
 * from the live controller; Lights_Handler takes the bus that way on each check of its brake
 * lamps. The private part can be read from outside only through the const getters. Work that may
 * stretch over several frames is declared as private routines, beside the ordinary methods.
 */
#pragma once

#include "ads/AdsManager.h"
#include "game/platform/CarController.h"
#include "game/platform/VehicleCamera.h"
#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"
#include "rl/anim/Animator.h"
#include "rl/audio/AudioClip.h"
#include "rl/audio/AudioSource.h"
#include "rl/render/Camera.h"
#include "rl/ui/Canvas.h"
#include "rl/ui/Image.h"
#include "rl/ui/Text.h"

#include <memory>
#include <vector>

namespace game {

// A forward declaration is enough because store() only returns a reference; a source file that
// uses the store has to include its full definition.
class SettingsStore;

// The level controller of the driving scene: it runs one level from spawn to result. When the scene
// loads it reads the play selection and the saved settings, switches on the chosen level and bus, sets
// the input mode and gearbox and shows the intro; it owns the driving screen's panels, pause and
// resume, the notification banner, respawning and the camera toggles; the route points end the level
// through OnComplete, the crash check through OnFailed. Each load of the scene makes a new one.
class Gameplay : public rl::Component {
public:
    // Static, so it outlasts each controller and can be empty between two levels. Whoever reaches
    // the controller from outside must check for null first, as Lights_Handler does before it
    // touches the bus.
    static rl::LiveRef<Gameplay> instance;

    rl::Ref<rl::GameObject> completePanel;
    rl::Ref<rl::GameObject> failPanel;
    rl::Ref<rl::GameObject> pausePanel;
    rl::Ref<rl::GameObject> GameplayPanel;
    rl::Ref<rl::GameObject> missionPanel;
    rl::Ref<rl::GameObject> signMessage;
    rl::Ref<rl::GameObject> skip;
    std::vector<rl::Ref<rl::GameObject>> players;
    std::vector<rl::Ref<rl::GameObject>> levels;
    std::vector<rl::Ref<rl::GameObject>> levels2;
    bool isOnce = false;
    bool failedBool = false;
    rl::Ref<rl::GameObject> fadeOutImg;
    rl::RoutineHandle co;
    // Lights_Handler reads the brake input from here every quarter of a second of game time. While
    // this is null it returns early, so the brake lamps stay as they last were rather than going
    // out.
    rl::Ref<CarController> myPlayer;
    rl::Ref<rl::ui::Canvas> Zam_Canvas;
    rl::Ref<rl::GameObject> SideImgsAnim;
    rl::Ref<rl::ui::Text> CompletePanelScoreTxt;
    rl::Ref<VehicleCamera> zamCam;
    rl::Ref<rl::Camera> ZamCamera;
    std::vector<rl::Ref<rl::GameObject>> animCam;
    std::vector<rl::Ref<rl::GameObject>> animCam2;
    rl::Ref<rl::Animator> Notification;
    rl::Ref<rl::ui::Text> sentences;
    rl::Ref<rl::Camera> ActionCam;
    rl::Ref<rl::AudioSource> BtnClickSource;
    // Clips are held by shared pointer, so this controller keeps them loaded for as long as it
    // lives, whereas the scene objects around them are held by Ref and must be checked for null
    // when used.
    std::shared_ptr<rl::AudioClip> BtnClickSound;
    std::shared_ptr<rl::AudioClip> EngineStartSnd;
    rl::Ref<rl::ui::Image> MissionImg;
    std::vector<rl::Ref<rl::ui::Image>> MissionSprites;
    std::vector<rl::Ref<rl::GameObject>> ArrowPointers;
    rl::Ref<rl::GameObject> Confetti;
    rl::Ref<rl::GameObject> AmbientSound;
    rl::Ref<rl::ui::Text> LvlNo;
    bool isGameFinished = false;
    rl::Ref<rl::Component> ins;
    std::vector<rl::Ref<rl::GameObject>> _start_pos;
    rl::Ref<rl::ui::Image> steer_icon;
    rl::Ref<rl::ui::Image> buttons_icon;
    // Colour channels run from 0 to 1, so this is an opaque amber and the next one is plain white.
    rl::Color selected_clr{1.0f, 0.8f, 0.0f, 1.0f};
    rl::Color un_selected_clr{1.0f, 1.0f, 1.0f, 1.0f};
    std::shared_ptr<rl::AudioClip> AlarmClip;
    rl::Ref<rl::GameObject> steer_btn;
    rl::Ref<rl::GameObject> lr_btn;
    rl::Ref<rl::GameObject> gear_sys;
    rl::Ref<rl::GameObject> speedometer;
    rl::Ref<rl::GameObject> park_pos;
    bool canorbit = false;

    void Awake() override;
    void Start() override;

    void sentence();
    void gameplay_once();
    void Change_Control_gameplay(int i);
    void Control(int i);
    void changeControl();
    void skipAnimation();
    void StartGame();
    void EngineOn();
    void onPause();
    void pause_delay();
    void onResume();
    void show_pause_ad();
    void complete_ad();
    void restart();
    void onNext();
    void onMenu();
    void Test_Next();
    void OnComplete();
    void OnFailed();
    void Failed();
    void DisableAudios();
    void ShowNotification();
    void fadeOut();
    void hidePanels();
    void Respawn();
    void changeCameraView();
    void cam_change();
    void can_orbit_Can();
    void can_orbit_Can_not();
    void skip_new();
    void OnBtnClickSound();
    void ShowBanner();
    void HideBanner();
    void ShowRect();
    void HideRect();
    void ShowInterstitial();
    void WatchVideo();

    // The getters are the outside's read-only view of the private state. The two vector getters
    // return references to the members, so a caller that needs the value of this moment must copy
    // it before the controller changes it.
    int lvlNumber() const { return lvlno; }
    int camCounter() const { return cam_counter; }
    const rl::Vec3& tempPos() const { return TempPos; }
    const rl::Vec3& tempRot() const { return TempRot; }

    // callLive finds an operation by its registered name, so a method that is to be called that
    // way must be registered in here and take no argument.
    static void describe(rl::ClassBuilder<Gameplay>& c);

private:
    rl::Routine waitForBusTransform();
    rl::Routine delay();
    rl::Routine RequestPauseAd();
    rl::Routine Freez();
    rl::Routine UnFreez();
    rl::Routine Completed();
    rl::Routine HideNotification();

    // Although this method is const, the store it returns is not, so const methods of the
    // controller can still change settings through it.
    SettingsStore& store() const;
    // A plain pointer, unlike the Ref fields, does not notice when its object is destroyed. Ask
    // again each time instead of keeping the result across frames.
    rl::GameObject* currentBus() const;
    int currentPlayerIndex() const;
    rl::Rigidbody* activeBody() const;
    void clickSound();
    void requestInterstitial(InterstitialPlacements placement);
    void placeBus(const rl::GameObject* spot);
    void placeAtRandomStart();
    void reportSelectionOutOfRange() const;

    int lvlno = 0;
    rl::Vec3 TempPos{};
    rl::Vec3 TempRot{};
    // Starts at 1, not 0, so code that compares or cycles the counter must allow for that first
    // value.
    int cam_counter = 1;
};

} // namespace game

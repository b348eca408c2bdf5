/*
 * Drives the desktop input, tilt, touch and sound backends from the device side and checks what
 * reaches the game's world. The fixture opens a window, builds a host and a world, hooks the
 * device handlers to the window and starts the driving scene. Tests then push SDL events or set
 * virtual joystick readings and step frames, since nothing reaches the world until events are
 * polled. The recorded variant also journals its run and replays it from the file. The sound test
 * needs no window: it plays through a device that writes a file and measures the samples read
 * back.
 */
#include "backends/desktop/DesktopAudio.h"
#include "backends/desktop/DesktopGamepad.h"
#include "backends/desktop/DesktopTilt.h"
#include "backends/desktop/DesktopTouch.h"
#include "backends/desktop/DesktopWindow.h"
#include "driving/BusInput.h"
#include "game/platform/VehicleSettings.h"
#include "host/GameHost.h"
#include "menus/MenuManager.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplayRecorder.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/audio/AudioSource.h"
#include "rl/audio/Synth.h"
#include "rl/ui/Pointer.h"

#include <SDL.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>
#include <vector>

// The desktop's devices against the real game in a real window (under a virtual X server in CI):
// a virtual game controller drives the bus, fingers become touches, the tilt falls back to the stick
// and the mouse, and the sound reaches an SDL audio device (SDL's disk driver writes it to a file).

namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "devices-test-XXXXXX").string();
        // mkdtemp fills in the six X characters in place and returns that same buffer, so the
        // pattern must be a writable string; path keeps its own copy.
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The error_code overload reports a filesystem failure instead of throwing, which inside a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Shared by every pad in the process, so a test sets it to zero just before the buzz it wants to
// count.
int rumbled = 0;
int countRumble(void*, Uint16, Uint16) {
    ++rumbled;
    return 0;
}

// A game controller plugged in by the test: SDL's virtual joystick with the standard layout.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        // SDL refuses a descriptor whose version it does not know; the zeroing above leaves the
        // callbacks that are not set here null.
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "Test pad";
        d.Rumble = countRumble;
        // Attaching gives a device index, or a negative number on failure; joystick_ then stays
        // null and ok() turns false.
        index_ = SDL_JoystickAttachVirtualEx(&d);
        joystick_ = index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr;
    }
    ~VirtualPad() { unplug(); }
    bool ok() const { return joystick_ != nullptr; }
    // The value must fit a signed 16-bit reading, -32768 to 32767. SDL applies it at its next
    // joystick update, so frames() has to follow before the game can see it.
    void axis(SDL_GameControllerAxis a, int value) {
        SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(value));
    }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down); }
    // May be called more than once: joystick_ is cleared, so the destructor does nothing after a
    // test has already pulled the pad out.
    void unplug() {
        if (joystick_) {
            SDL_JoystickClose(joystick_);
            joystick_ = nullptr;
            SDL_JoystickDetachVirtual(index_);
        }
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

// The free drive's driving scene in a small window, with the devices' handlers.
class DevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        backends::WindowOptions wo;
        wo.width = 320;
        wo.height = 240;
        wo.vsync = false;
        wo.followFocus = false;
        wo.title = "Routeline devices test";
        std::string error;
        window = backends::DesktopWindow::open(wo, error);
        ASSERT_TRUE(window) << error;
        app::HostOptions ho;
        ho.dataDir = dir.path / "data";
        ho.contentDir = ROUTELINE_TEST_CONTENT;
        host = std::make_unique<app::GameHost>(ho);
        // These settings outlive a single test, so they are put back to a known state before the
        // world is built; TearDown resets the vehicle settings again.
        game::VehicleSettings::instance().reset();
        game::MenuManager::resetPlaySelection();
        game::MenuManager::envrmode = true;
        rl::World& w = host->createWorld();
        gamepad = std::make_unique<backends::DesktopGamepad>();
        // The tilt is given the gamepad's address, so the gamepad has to be created first.
        tilt = std::make_unique<backends::DesktopTilt>(gamepad.get());
        window->addEventHandler(gamepad.get());
        window->addEventHandler(&touch);
        window->addEventHandler(tilt.get());
        window->attach(w);
        // Recording begins before the scene starts, so the journal covers the scene from its
        // beginning.
        if (!recordFile.empty()) {
            ASSERT_TRUE(
                recorder.begin(recordFile, app::ReplayRecorder::describeRun(*host, "GameScene"), w, error))
                << error;
        }
        ASSERT_TRUE(host->startScene("GameScene"));
        frames(30);
    }
    // Runs even when an assertion stopped SetUp halfway, so the host and the window may be null
    // here.
    void TearDown() override {
        if (host) {
            recorder.finish(*host);
        }
        // The window lets go of the world before the host that owns it is destroyed.
        if (window) {
            window->detach();
        }
        gamepad.reset();
        tilt.reset();
        host.reset();
        window.reset();
        game::VehicleSettings::instance().reset();
    }
    rl::World& world() { return *host->world(); }
    // As the window's loop does: the events, then a frame.
    void frames(int n) {
        // Events are polled before each frame, so input set before the call is already there for
        // the first of the n frames.
        for (int i = 0; i < n; ++i) {
            window->pollEvents();
            world().frame();
        }
    }
    game::BusInput& bus() {
        rl::GameObject* b = world().find("Buses/Bus1");
        EXPECT_TRUE(b);
        return *b->GetComponent<game::BusInput>();
    }
    void startEngine() {
        rl::GameObject* button = world().find("EngineBtn");
        ASSERT_TRUE(button);
        // The tap goes straight to the button object, with no pointer position involved; the two
        // frames after it let the game act on it.
        rl::ui::tap(*button);
        frames(2);
    }

    // Declared first, so destroyed last: the folder outlives the host and the recorder that are
    // pointed at it.
    TempDir dir;
    std::unique_ptr<backends::DesktopWindow> window;
    std::unique_ptr<app::GameHost> host;
    std::unique_ptr<backends::DesktopGamepad> gamepad;
    std::unique_ptr<backends::DesktopTilt> tilt;
    backends::DesktopTouch touch;
    fs::path recordFile; // set before SetUp: the run is recorded there
    app::ReplayRecorder recorder;
};

// The same, recorded.
class RecordedDevicesTest : public DevicesTest {
protected:
    // The base's members exist by the time this body runs, so dir.path is ready; SetUp comes after
    // construction and finds recordFile filled.
    RecordedDevicesTest() { recordFile = dir.path / "drive.rlr"; }
};

// A drive with a game controller in the window, recorded, replays headless to the same world, log and
// saves: the controller's axes and its plugging in and out are in the journal.
TEST_F(RecordedDevicesTest, ADriveWithAControllerReplaysHeadless) {
    {
        VirtualPad pad;
        ASSERT_TRUE(pad.ok()) << SDL_GetError();
        frames(2);
        startEngine();
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
        frames(120);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
        frames(60);
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
        frames(60);
    }
    // Leaving the block unplugged the pad, and these frames let the game notice and the journal
    // take it in.
    frames(10);
    ASSERT_GT(bus().speed, -1.0f);
    // The recorder needs the live host to finish. Only then is the game dropped, so the replay
    // below builds its run from the file alone.
    recorder.finish(*host);
    window->detach();
    host.reset();

    std::ifstream in(recordFile);
    std::stringstream text;
    text << in.rdbuf();
    // The fully pressed right trigger, 32767, must be in the journal as a Vertical axis of 1 that
    // came from the controller.
    EXPECT_NE(text.str().find("axis \"Vertical\" 1 \"controller\""), std::string::npos);
    EXPECT_NE(text.str().find("note info \"Game controller connected: Test pad\""), std::string::npos);
    std::ostringstream said;
    app::ReplayOptions o;
    o.contentDir = ROUTELINE_TEST_CONTENT;
    o.out = &said;
    EXPECT_EQ(app::runReplayFile(recordFile, o), 0) << said.str();
    EXPECT_NE(said.str().find("SAME "), std::string::npos) << said.str();
}

TEST_F(DevicesTest, AVirtualControllerDrivesSteersRumblesAndGoes) {
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    frames(2);
    ASSERT_EQ(gamepad->connected(), 1u) << "plugged in while the game runs";
    startEngine();

    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    frames(180);
    EXPECT_EQ(bus().motion, game::BusInput::Motion::forwards);
    EXPECT_GT(bus().speed, 5.0f);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    frames(60);
    EXPECT_EQ(bus().turning, game::BusInput::Turning::left);
    EXPECT_FLOAT_EQ(world().facilities().input.fedAxis("Horizontal"), -1.0f);

    // A crash asks for a buzz: the pad rumbles.
    rumbled = 0;
    world().facilities().haptics.Vibrate(0.5f, 1.0f);
    // One request must come out as one rumble, both in the pad's callback and in the gamepad's own
    // count.
    frames(1);
    EXPECT_EQ(rumbled, 1);
    EXPECT_EQ(gamepad->rumbles(), 1);

    // B is the back button: the level pauses.
    pad.button(SDL_CONTROLLER_BUTTON_B, true);
    // Frames have to run between press and release: the virtual button keeps just its latest
    // state, so setting both before one poll would show no press.
    frames(2);
    pad.button(SDL_CONTROLLER_BUTTON_B, false);
    frames(2);
    rl::GameObject* pause = world().find("Canvas/PausePanel");
    EXPECT_TRUE(pause && pause->activeInHierarchy()) << "B pauses the level, as Escape does";

    // Pulled out: its axes fall back to rest.
    pad.unplug();
    frames(2);
    EXPECT_EQ(gamepad->connected(), 0u);
    // The stick was still full left and the trigger fully down when the pad went, so these zeros
    // come from the unplugging and not from a release.
    EXPECT_FLOAT_EQ(world().facilities().input.fedAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(world().facilities().input.fedAxis("Vertical"), 0.0f);
}

TEST_F(DevicesTest, EveryFingerOnTheScreenIsATouch) {
    // Positions are fractions of the window, with y counted from the top as SDL does.
    // SDL_PushEvent copies the event, so the local one may go away.
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    };
    finger(SDL_FINGERDOWN, 501, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 502, 0.75f, 0.25f);
    frames(1);
    const rl::Input& in = world().facilities().input;
    ASSERT_EQ(in.touchCount(), 2);
    // SDL's ids 501 and 502 become 1 and 2, in the order the fingers came down.
    EXPECT_EQ(in.GetTouch(0).fingerId, 1);
    EXPECT_EQ(in.GetTouch(1).fingerId, 2);
    EXPECT_FLOAT_EQ(in.GetTouch(0).position.x, 0.25f * static_cast<float>(window->width()));
    // SDL's y of 0.25 from the top becomes 1 - 0.25 = 0.75 of the height from the bottom; in a
    // window 240 high that is 180.
    EXPECT_FLOAT_EQ(in.GetTouch(1).position.y, 0.75f * static_cast<float>(window->height()))
        << "counted from the bottom";
    finger(SDL_FINGERMOTION, 502, 0.5f, 0.25f);
    finger(SDL_FINGERUP, 501, 0.25f, 0.5f);
    frames(1);
    // A lifted finger still counts during the frame that reports it as Ended, and is gone one
    // frame later.
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).phase, rl::TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(1).phase, rl::TouchPhase::Moved);
    frames(1);
    EXPECT_EQ(in.touchCount(), 1);
    EXPECT_EQ(touch.fingersDown(), 1u);
    finger(SDL_FINGERDOWN, 503, 0.1f, 0.1f);
    frames(1);
    // Finger 502 still holds number 2, so 503 gets the 1 that 501 gave up, though it stands second
    // in the list.
    EXPECT_EQ(in.GetTouch(1).fingerId, 1) << "a new finger takes the lowest free number";
}

TEST_F(DevicesTest, TiltComesFromTheStickElseTheMouse) {
    game::VehicleSettings::instance().inputMode = game::InputMode::Tilt;
    rl::Input& in = world().facilities().input;
    in.setMousePosition({static_cast<float>(window->width()), 10});
    frames(2);
    // A real accelerometer would be the source here, leaving the mouse and stick steps below
    // nothing to check.
    if (tilt->source() == backends::DesktopTilt::Source::Accelerometer) {
        GTEST_SKIP() << "this machine has an accelerometer";
    }
    EXPECT_EQ(tilt->source(), backends::DesktopTilt::Source::Mouse);
    EXPECT_NEAR(in.acceleration().x, 1.0f, 0.02f) << "the right edge is full right";
    in.setMousePosition({static_cast<float>(window->width()) / 2, 10});
    frames(2);
    EXPECT_NEAR(in.acceleration().x, 0.0f, 0.02f);

    // Plugged in only now, so that the mouse was the source above. The mouse stays in the middle,
    // a lean of 0, so the -1 below can only come from the stick.
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    frames(2);
    EXPECT_EQ(tilt->source(), backends::DesktopTilt::Source::Controller);
    EXPECT_NEAR(in.acceleration().x, -1.0f, 0.02f);
    // The driving screen's tilt control turns that lean into full left steering; the stick adds
    // nothing of its own on top.
    EXPECT_FLOAT_EQ(in.fedAxis("Horizontal"), -1.0f) << "in tilt mode the stick steers through the tilt only";
}

TEST(DesktopTiltTest, AnAccelerometerReadsAsTheEngineCountsTilt) {
    // At rest the sensor reads gravity as positive along z; the engine counts in units of gravity
    // with the sign turned, so +1 g becomes -1 and, below, -0.5 g on x becomes +0.5.
    const float flat[3] = {0, 0, SDL_STANDARD_GRAVITY};
    const rl::Vec3 t = backends::DesktopTilt::fromAccelerometer(flat);
    EXPECT_FLOAT_EQ(t.z, -1.0f) << "lying flat";
    const float rightDown[3] = {-SDL_STANDARD_GRAVITY * 0.5f, 0, SDL_STANDARD_GRAVITY * 0.866f};
    EXPECT_NEAR(backends::DesktopTilt::fromAccelerometer(rightDown).x, 0.5f, 1e-5f) << "tilted to the right";
    EXPECT_FLOAT_EQ(backends::DesktopTilt::tiltFor(0).z, -1.0f);
    // A lean of 3 is beyond full and has to come out as 1.
    EXPECT_FLOAT_EQ(backends::DesktopTilt::tiltFor(3).x, 1.0f);
}

TEST(DesktopGamepadTest, StickAndTriggerReadingsLoseTheirDeadZone) {
    using G = backends::DesktopGamepad;
    // 3000 of 32767 is about 0.09 and 4000 about 0.12; both lie inside the dead zone and must read
    // exactly 0, while full deflection still reaches 1.
    EXPECT_EQ(G::axisValue(3000, G::kStickDeadZone), 0.0f);
    EXPECT_EQ(G::axisValue(-4000, G::kStickDeadZone), 0.0f);
    EXPECT_FLOAT_EQ(G::axisValue(32767, G::kStickDeadZone), 1.0f);
    // The negative side has one step more than the positive, yet must not go past -1.
    EXPECT_FLOAT_EQ(G::axisValue(-32768, G::kStickDeadZone), -1.0f);
    EXPECT_NEAR(G::axisValue(16384, 0.0f), 0.5f, 1e-3f);
}

// The mix played on SDL's disk audio driver, read back from its file: a tone at full, at a quarter of
// the master volume, and under the global audio pause.
std::vector<float> playOnDisk(const fs::path& file, float master, bool paused) {
    // SDL reads both variables when the audio device is opened, so they are set first; the 1
    // overwrites the values of an earlier call, giving each run its own file.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    std::string error;
    auto audio = backends::DesktopAudio::open(error);
    EXPECT_TRUE(audio) << error;
    if (!audio) {
        return {};
    }
    {
        rl::World world;
        audio->attach(world);
        auto* s = world.createObject("Horn")->AddComponent<rl::AudioSource>();
        // Keeps the source silent until the explicit Play() below.
        s->playOnAwake = false;
        s->clip = rl::synth::tone("tone", 440.0f, 5.0f, 0.5f);
        s->Play();
        world.facilities().audio.setVolume(master);
        world.facilities().audio.setPause(paused);
        for (int i = 0; i < 60; ++i) {
            world.frame();
            // The device plays in real time, so the loop has to wait as well: 60 waits of 16 ms
            // make about a second.
            SDL_Delay(16);
        }
        // Detached while the world still exists, since the world ends with this block.
        audio->detach();
    }
    // Copied out now, because the audio object is gone before the format is checked.
    const auto format = audio->format();
    EXPECT_GT(audio->samplesPlayed(), 0u);
    audio.reset(); // closes the device: the file is complete
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    float v = 0;
    // Reads the file as raw 32-bit floats, both channels interleaved; an incomplete value at the
    // end stops the loop and is dropped.
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) {
        samples.push_back(v);
    }
    EXPECT_EQ(format.channels, 2);
    return samples;
}

// The largest distance from zero, on either side; an empty list gives 0.
float peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) {
        p = std::max(p, std::fabs(v));
    }
    return p;
}

TEST(DesktopAudioTest, TheDeviceHearsTheMixAtTheMasterVolumeAndNothingUnderThePause) {
    TempDir dir;
    const auto full = playOnDisk(dir.path / "full.raw", 1.0f, false);
    ASSERT_GT(full.size(), 4410u) << "a second of sound reached the device";
    EXPECT_NEAR(peak(full), 0.5f, 0.02f);
    // The tone peaks at 0.5, so a quarter of the volume gives 0.5 * 0.25 = 0.125.
    EXPECT_NEAR(peak(playOnDisk(dir.path / "quarter.raw", 0.25f, false)), 0.125f, 0.01f);
    const auto paused = playOnDisk(dir.path / "paused.raw", 1.0f, true);
    // No samples at all would also peak at 0, so this makes sure that silence really was written.
    EXPECT_FALSE(paused.empty());
    EXPECT_EQ(peak(paused), 0.0f);
}

} // namespace

// The window's devices and focus under a virtual X server: keys pushed into SDL's queue drive the
// bus, and losing the window's focus sends the game to the background until it comes back.
#include "backends/desktop/DesktopInput.h"
#include "backends/desktop/DesktopWindow.h"
#include "host/GameHost.h"
#include "rl/Component.h"
#include "rl/Facilities.h"
#include "rl/FieldText.h"
#include "rl/GameObject.h"
#include "rl/StaticFields.h"
#include "rl/World.h"
#include "rl/ui/Pointer.h"

#include <SDL.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace {

namespace fs = std::filesystem;

// Writes a static field through the same text parser for any field type, so the value is given as
// text. An ASSERT here returns only from this helper, so the caller runs on after a failure.
void setStatic(const char* name, const char* value) {
    const rl::StaticFieldInfo* f = rl::StaticFieldRegistry::instance().find(name);
    ASSERT_NE(f, nullptr) << name;
    std::string why;
    ASSERT_TRUE(rl::fieldFromText(rl::accessOf(*f), value, why)) << why;
}

// Free drive in the driving scene, in a window whose keys and focus reach the game.
class WindowDevices : public ::testing::Test {
protected:
    // A skip or fatal failure here keeps the test body from running, but TearDown still runs, so
    // it must cope with members that were never set.
    void SetUp() override {
        std::string error;
        backends::WindowOptions wo;
        wo.vsync = false;
        window_ = backends::DesktopWindow::open(wo, error);
        if (!window_) {
            GTEST_SKIP() << "no window: " << error;
        }
        // The random suffix gives each test its own data directory, so saved state can't pass from
        // one run to another.
        dir_ =
            fs::temp_directory_path() / ("routeline-window-test-" + std::to_string(std::random_device{}()));
        app::HostOptions ho;
        ho.dataDir = dir_;
        ho.contentDir = ROUTELINE_CONTENT_DIR;
        host_ = std::make_unique<app::GameHost>(ho);
        world_ = &host_->createWorld();
        // The window gets the address of input_, so input_ has to stay alive as long as events are
        // polled; TearDown destroys the window first.
        window_->addEventHandler(&input_);
        window_->attach(*world_);
        // Set before the scene starts, so that its start-up code already sees the value. Static
        // fields outlive the host, which is why TearDown puts this one back to false.
        setStatic("MenuManager.envrmode", "true");
        ASSERT_TRUE(host_->startScene("GameScene"));
        frames(60);
    }
    void TearDown() override {
        // Null when SetUp skipped. Otherwise the window lets go of the world before the host is
        // reset.
        if (window_) {
            window_->detach();
        }
        host_.reset();
        window_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        setStatic("MenuManager.envrmode", "false");
    }

    // What the window loop does: events, then a frame that draws.
    void frames(int n) {
        // Polling comes first, so an event pushed before the call is seen by the very next world
        // frame; the checks made after frames(1) depend on this.
        for (int i = 0; i < n; ++i) {
            window_->pollEvents();
            world_->frame();
        }
    }
    // SDL copies the event into its queue, so a local one will do. A result of 1 means queued; 0
    // means filtered out and a negative number means an error.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void key(SDL_Keycode k, bool down) {
        // Zeroed, so the repeat count is 0 and the scancode is left unset: only the keycode tells
        // which key it is.
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = k;
        push(e);
    }
    static void windowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        push(e);
    }
    rl::GameObject& bus() {
        rl::GameObject* b = world_->find("Buses/Bus1");
        // EXPECT rather than ASSERT, because ASSERT's bare return doesn't compile in a function
        // that returns a value.
        EXPECT_NE(b, nullptr);
        return *b;
    }

    std::unique_ptr<backends::DesktopWindow> window_;
    backends::DesktopInput input_;
    std::unique_ptr<app::GameHost> host_;
    rl::World* world_ = nullptr;
    fs::path dir_;
};

TEST_F(WindowDevices, HeldArrowKeysDriveAndSteerTheBus) {
    rl::GameObject* engine = world_->find("EngineBtn");
    ASSERT_NE(engine, nullptr);
    rl::ui::tap(*engine);
    frames(60);
    // Measured after the engine has started and 60 frames have passed, so earlier settling doesn't
    // count as driving.
    const rl::Vec3 start = bus().transform().position();
    const rl::Vec3 heading = bus().transform().forward();

    // A single press event is enough: the key counts as held through all 180 frames until its
    // release is pushed.
    key(SDLK_UP, true);
    frames(180);
    EXPECT_TRUE(world_->facilities().input.GetKey(rl::KeyCode::UpArrow));
    const rl::Vec3 moved = bus().transform().position() - start;
    // The dot product counts only travel along the starting heading: 5 units forwards gives 5, a
    // sideways slide 0, and reversing a negative number.
    EXPECT_GT(rl::dot(moved, heading), 3.0f) << "the bus should have pulled away forwards";

    // Right arrow as well: the bus turns right (clockwise seen from above, in a left-handed world).
    const rl::Vec3 before = bus().transform().forward();
    key(SDLK_RIGHT, true);
    frames(90);
    const rl::Vec3 after = bus().transform().forward();
    // For level unit vectors, y is the sine of the turn: from (0,0,1) towards (1,0,0) it is
    // positive, and 0.02 is a little over one degree.
    EXPECT_GT(rl::cross(before, after).y, 0.02f) << "the bus should have turned right";

    key(SDLK_RIGHT, false);
    key(SDLK_UP, false);
    frames(2);
    EXPECT_FALSE(world_->facilities().input.GetKey(rl::KeyCode::UpArrow));
    EXPECT_FLOAT_EQ(world_->facilities().input.GetAxisRaw("Vertical"), 0.0f);
}

TEST_F(WindowDevices, WASDAndEscapeReachTheEngineAsItsKeys) {
    const struct {
        SDL_Keycode sdl;
        rl::KeyCode key;
    } cases[] = {{SDLK_w, rl::KeyCode::W},
                 {SDLK_a, rl::KeyCode::A},
                 {SDLK_s, rl::KeyCode::S},
                 {SDLK_d, rl::KeyCode::D},
                 {SDLK_ESCAPE, rl::KeyCode::Escape},
                 {SDLK_SPACE, rl::KeyCode::Space},
                 {SDLK_LEFT, rl::KeyCode::LeftArrow},
                 {SDLK_1, rl::KeyCode::Alpha1}};
    for (const auto& c : cases) {
        key(c.sdl, true);
        // Exactly one frame, since GetKeyDown holds only in the frame where the key went down.
        frames(1);
        EXPECT_TRUE(world_->facilities().input.GetKeyDown(c.key)) << rl::toString(c.key);
        key(c.sdl, false);
        frames(1);
        EXPECT_FALSE(world_->facilities().input.GetKey(c.key)) << rl::toString(c.key);
    }
}

TEST_F(WindowDevices, LosingFocusSendsTheGameToTheBackgroundUntilItReturns) {
    bool audioPaused = false;
    window_->onBackground = [&](bool background) { audioPaused = background; };
    const std::int64_t frameBefore = world_->time().frameCount;
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // The loop still calls the world's frame 30 times here, yet the frame count must not move.
    frames(30);
    EXPECT_TRUE(world_->applicationPaused());
    EXPECT_TRUE(audioPaused);
    EXPECT_EQ(world_->time().frameCount, frameBefore) << "no game frame runs in the background";

    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frames(10);
    EXPECT_FALSE(world_->applicationPaused());
    EXPECT_FALSE(audioPaused);
    EXPECT_GT(world_->time().frameCount, frameBefore);

    // Minimised counts as gone too, even with the focus kept.
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    frames(1);
    EXPECT_TRUE(world_->applicationPaused());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    frames(1);
    EXPECT_FALSE(world_->applicationPaused());
}

TEST_F(WindowDevices, ALeftDragIsAFingerOnTheScreenAndTheMouseIsThePointer) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.state = SDL_PRESSED;
    down.button.x = 100;
    down.button.y = 100;
    push(down);
    frames(1);
    rl::Input& in = world_->facilities().input;
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    ASSERT_EQ(in.touchCount(), 1);
    // The engine counts from the bottom-left.
    EXPECT_NEAR(in.mousePosition().y, static_cast<float>(window_->height() - 100), 2.0f);

    // No button state is set on the motion, so the touch has to continue from the earlier press.
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 160;
    move.motion.y = 100;
    push(move);
    frames(1);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_GT(in.GetTouch(0).position.x, 140.0f);

    // Copied from the press, so the button and y stay the same and the release matches it.
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.state = SDL_RELEASED;
    up.button.x = 160;
    push(up);
    frames(2);
    EXPECT_FALSE(in.GetMouseButton(0));
    EXPECT_EQ(in.touchCount(), 0);
}

} // namespace

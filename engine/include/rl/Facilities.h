#pragma once

#include "rl/Log.h"
#include "rl/World.h"
#include "rl/audio/Audio.h"
#include "rl/device/Application.h"
#include "rl/device/Device.h"
#include "rl/device/Haptics.h"
#include "rl/device/Screen.h"
#include "rl/input/Cursor.h"
#include "rl/input/Input.h"
#include "rl/render/QualitySettings.h"
#include "rl/render/RenderSettings.h"
#include "rl/resources/Resources.h"
#include "rl/ui/Focus.h"
#include "rl/ui/Pointer.h"

namespace rl {

namespace ui {
class Slider;
}

// The world-wide state of the engine's facilities, one set per world (World::facilities()), so that
// worlds side by side in one process share nothing. Headless, this is all there is: every part keeps
// what was asked of it for tests and scenarios to read. The desktop's backends read it and feed it
// (a mixer reads audio, the renderer reads screen, quality, render settings and cameras, the event
// loop feeds input).
class Facilities {
public:
    Facilities() = default;
    Facilities(const Facilities&) = delete;
    Facilities& operator=(const Facilities&) = delete;

    Audio audio; // the global audio pause, the master volume, the sources that play
    Input input;
    Cursor cursor;
    Screen screen;
    Application application;
    Device device;
    Haptics haptics; // the vibration the game asks for (a game controller's rumble on the desktop)
    QualitySettings quality;
    RenderSettings render;
    Resources resources;
    ui::PointerState pointer;
    ui::FocusState focus; // the keyboard and controller focus of the menus

    // The frame work: takes fed input in, sends the pointers and the focus keys to the controls on
    // the screen, and moves playing sounds on, in the systems' beginFrame. The world adds it when it
    // is made.
    WorldSystem& frameSystem() { return frameSystem_; }

private:
    class FrameSystem final : public WorldSystem {
    public:
        void beginFrame(World& world) override;
    };
    FrameSystem frameSystem_;
};

// The player sends the application to the background (the window loses focus or is minimised, the
// scenario's `background`) or brings it back: told to the input's listener as input, then passed to
// the world. What the platform does on its own (an ad covering the game) calls the world directly.
void playerSetsBackground(World& world, bool background);

// A command for the menus' focus from a device that has no keys of its own (a controller's D-pad,
// stick, A and B): told to the input's listener, then pushed for the next frame.
void pushNavigation(World& world, ui::NavCommand command);

// A line the front end logs while the game runs (a game controller plugged in, a screenshot saved, a
// mesh the renderer doesn't know): told to the input's listener, so that a headless replay's log has
// it too, then logged.
void logFromFrontEnd(World& world, LogLevel level, const std::string& text);

// A by-name drag of a slider (the scenario runner's), told to the input's listener first. Drags that
// come from the pointer or the focus keys are input already.
bool dragSliderByName(World& world, ui::Slider& slider, float value);

} // namespace rl

/*
 * Feeds game controllers to the engine. SDL's device events open and close pads, and button
 * presses become menu commands at once. Sticks and triggers are instead read once a frame in
 * beforeFrame, which adds up the pads into the Horizontal and Vertical axes, turns stick flicks
 * into menu commands and passes the world's vibrations on to the pads. In tilt mode the stick
 * doesn't steer here; DesktopTilt reads it through stickX.
 */
#include "backends/desktop/DesktopGamepad.h"

#include "backends/desktop/DesktopWindow.h"
#include "game/platform/VehicleSettings.h"
#include "rl/Facilities.h"
#include "rl/Log.h"
#include "rl/World.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace backends {

namespace {

using rl::ui::NavCommand;

// How far the stick must lean to count as a flick on the menus, and how far back to let go.
constexpr float kFlickAt = 0.6f;
// The gap between the two marks keeps a stick that trembles around 0.6 from sending the same
// command again and again.
constexpr float kFlickRelease = 0.4f;

std::optional<NavCommand> commandFor(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return NavCommand::Submit;
    case SDL_CONTROLLER_BUTTON_B:
        return NavCommand::Cancel;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return NavCommand::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return NavCommand::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return NavCommand::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return NavCommand::Right;
    default:
        return std::nullopt;
    }
}

bool isDirection(NavCommand c) {
    return c == NavCommand::Up || c == NavCommand::Down || c == NavCommand::Left || c == NavCommand::Right;
}

} // namespace

DesktopGamepad::DesktopGamepad() {
    initialised_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!initialised_) {
        rl::logWarning(std::string("Game controllers can't be used: ") + SDL_GetError());
    }
}

DesktopGamepad::~DesktopGamepad() {
    // The pads must be closed while the subsystem still runs, so this comes before the quit.
    for (Pad& p : pads_) {
        SDL_GameControllerClose(p.handle);
    }
    pads_.clear();
    if (initialised_) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

// Maps a raw SDL axis to -1..1. What lies beyond the dead zone is stretched over the whole range,
// so the value grows from 0 without a jump: with a dead zone of 0.2, half a lean gives (0.5 - 0.2)
// / 0.8 = 0.375. The clamp is for -32768, which would come out just below -1.
float DesktopGamepad::axisValue(int raw, float deadZone) {
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    const float a = std::fabs(v);
    if (a <= deadZone) {
        return 0.0f;
    }
    return std::copysign((a - deadZone) / (1.0f - deadZone), v);
}

void DesktopGamepad::open(rl::World& world, int deviceIndex) {
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        rl::logWarning(std::string("A game controller could not be opened: ") + SDL_GetError());
        return;
    }
    // The device index is only a place in SDL's current list and shifts as pads come and go. The
    // instance id stays with the pad while it is connected, so pads_ is searched by it.
    const int instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instance == instance; })) {
        // SDL counts how often a pad is opened, so this gives back the second open and leaves the
        // first handle working.
        SDL_GameControllerClose(c); // opened already (SDL also reports the pads there at start)
        return;
    }
    Pad p;
    p.handle = c;
    p.instance = instance;
    const char* name = SDL_GameControllerName(c);
    p.name = name ? name : "game controller";
    pads_.push_back(p);
    rl::logFromFrontEnd(world, rl::LogLevel::Info, "Game controller connected: " + p.name);
}

void DesktopGamepad::close(rl::World& world, int instance) {
    const auto it =
        std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instance == instance; });
    if (it == pads_.end()) {
        return;
    }
    rl::logFromFrontEnd(world, rl::LogLevel::Info, "Game controller disconnected: " + it->name);
    SDL_GameControllerClose(it->handle);
    pads_.erase(it);
}

bool DesktopGamepad::handleEvent(const SDL_Event& e, rl::World& world, DesktopWindow&) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        open(world, e.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        // Here `which` is an instance id, while for an added device it is a device index.
        close(world, e.cdevice.which);
        return true;
    case SDL_CONTROLLERBUTTONDOWN: {
        const auto command = commandFor(e.cbutton.button);
        // The D-pad moves the focus only where the arrows do (not while they drive the bus).
        if (command && (!isDirection(*command) || world.facilities().focus.arrowKeys)) {
            rl::pushNavigation(world, *command);
        }
        return true;
    }
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        return true; // the axes are read once a frame
    default:
        return false;
    }
}

// Reads the first pad only, unlike beforeFrame, which sums them all. With no pad it gives nullopt,
// which sends DesktopTilt to the mouse.
std::optional<float> DesktopGamepad::stickX() const {
    if (pads_.empty()) {
        return std::nullopt;
    }
    return axisValue(SDL_GameControllerGetAxis(pads_.front().handle, SDL_CONTROLLER_AXIS_LEFTX),
                     kStickDeadZone);
}

void DesktopGamepad::beforeFrame(rl::World& world, DesktopWindow&) {
    rl::Input& input = world.facilities().input;
    const bool tilt = game::VehicleSettings::instance().inputMode == game::InputMode::Tilt;
    float steer = 0.0f, pedal = 0.0f;
    for (Pad& p : pads_) {
        const float x =
            axisValue(SDL_GameControllerGetAxis(p.handle, SDL_CONTROLLER_AXIS_LEFTX), kStickDeadZone);
        const float y =
            axisValue(SDL_GameControllerGetAxis(p.handle, SDL_CONTROLLER_AXIS_LEFTY), kStickDeadZone);
        const float gas = axisValue(SDL_GameControllerGetAxis(p.handle, SDL_CONTROLLER_AXIS_TRIGGERRIGHT),
                                    kTriggerDeadZone);
        const float brake =
            axisValue(SDL_GameControllerGetAxis(p.handle, SDL_CONTROLLER_AXIS_TRIGGERLEFT), kTriggerDeadZone);
        steer += x;
        // Both triggers pressed work against each other: gas 0.75 and brake 0.25 give a pedal of
        // 0.5.
        pedal += std::max(gas, 0.0f) - std::max(brake, 0.0f);
        // A flick of the stick on the menus: once when it leans past the mark, again only after it
        // has come back.
        if (world.facilities().focus.arrowKeys) {
            // SDL's stick Y grows downwards, so a push up is a negative y. A diagonal lean past
            // the mark both ways sends two commands.
            const std::array<std::pair<float, NavCommand>, 4> ways = {{{-y, NavCommand::Up},
                                                                       {y, NavCommand::Down},
                                                                       {-x, NavCommand::Left},
                                                                       {x, NavCommand::Right}}};
            // Each way keeps its own flag: a lean of 0.65 sends the command, 0.5 and then 0.65
            // again send nothing, and 0.3 lets go so that the next flick counts.
            for (std::size_t i = 0; i < ways.size(); ++i) {
                const float lean = ways[i].first;
                if (!p.leaning[i] && lean >= kFlickAt) {
                    p.leaning[i] = true;
                    rl::pushNavigation(world, ways[i].second);
                } else if (p.leaning[i] && lean < kFlickRelease) {
                    p.leaning[i] = false;
                }
            }
        }
    }
    if (tilt) {
        steer = 0.0f; // the stick is the tilt now
    }
    // After the last pad has gone, fed_ allows one more write, with zeros, so that the bus doesn't
    // keep the last steering. From then on the axes are left alone until a pad is back.
    if (!pads_.empty() || fed_) {
        input.setAxisFrom(kSource, "Horizontal", std::clamp(steer, -1.0f, 1.0f));
        input.setAxisFrom(kSource, "Vertical", std::clamp(pedal, -1.0f, 1.0f));
        fed_ = !pads_.empty();
    }

    for (const rl::Vibration& v : world.facilities().haptics.takePending()) {
        // Both motors get the same strength. A vibration of 0.5 for 0.25 seconds becomes 32767 for
        // 250 ms; anything longer than 10 seconds is cut to that.
        const auto strength = static_cast<Uint16>(std::clamp(v.strength, 0.0f, 1.0f) * 65535.0f);
        const auto ms = static_cast<Uint32>(std::clamp(v.seconds, 0.0f, 10.0f) * 1000.0f);
        for (Pad& p : pads_) {
            if (SDL_GameControllerHasRumble(p.handle) &&
                SDL_GameControllerRumble(p.handle, strength, strength, ms) == 0) {
                // Counted per pad, so one vibration felt on two pads adds two.
                ++rumbles_;
            }
        }
    }
}

} // namespace backends

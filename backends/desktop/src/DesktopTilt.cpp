/*
 * In tilt mode, sets the engine's acceleration once a frame from the best source at hand: a real
 * accelerometer, else the first controller's stick, else the mouse's place across the window. The
 * last two are turned into the gravity a leaning device would feel.
 */
#include "backends/desktop/DesktopTilt.h"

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

// Takes the first accelerometer that opens. The gamepad is borrowed and may be null; otherwise it
// must outlive this object.
DesktopTilt::DesktopTilt(const DesktopGamepad* gamepad) : gamepad_(gamepad) {
    initialised_ = SDL_InitSubSystem(SDL_INIT_SENSOR) == 0;
    if (!initialised_) {
        return;
    }
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            sensor_ = SDL_SensorOpen(i);
            if (sensor_) {
                const char* name = SDL_SensorGetName(sensor_);
                rl::logInfo(std::string("Tilt from the accelerometer: ") + (name ? name : "accelerometer"));
                break;
            }
        }
    }
}

DesktopTilt::~DesktopTilt() {
    if (sensor_) {
        SDL_SensorClose(sensor_);
    }
    if (initialised_) {
        SDL_QuitSubSystem(SDL_INIT_SENSOR);
    }
}

// Asked anew each frame, so plugging in a controller takes over from the mouse at once.
DesktopTilt::Source DesktopTilt::source() const {
    if (sensor_) {
        return Source::Accelerometer;
    }
    if (gamepad_ && gamepad_->stickX()) {
        return Source::Controller;
    }
    return Source::Mouse;
}

// Gives a vector of length 1, as gravity has in g: a lean of 0.6 becomes (0.6, 0, -0.8). A lean
// that isn't finite counts as level.
rl::Vec3 DesktopTilt::tiltFor(float lean) {
    const float x = std::isfinite(lean) ? std::clamp(lean, -1.0f, 1.0f) : 0.0f;
    return {x, 0.0f, -std::sqrt(1.0f - x * x)};
}

rl::Vec3 DesktopTilt::fromAccelerometer(const float ms2[3]) {
    // The sensor feels the ground pushing up; the engine counts the pull of gravity.
    return {-ms2[0] / SDL_STANDARD_GRAVITY, -ms2[1] / SDL_STANDARD_GRAVITY, -ms2[2] / SDL_STANDARD_GRAVITY};
}

void DesktopTilt::beforeFrame(rl::World& world, DesktopWindow& window) {
    if (game::VehicleSettings::instance().inputMode != game::InputMode::Tilt) {
        return;
    }
    rl::Input& input = world.facilities().input;
    switch (source()) {
    case Source::Accelerometer: {
        float data[3] = {0, 0, 0};
        // When the reading fails, this frame sets no acceleration.
        if (SDL_SensorGetData(sensor_, data, 3) == 0) {
            input.setAcceleration(fromAccelerometer(data));
        }
        break;
    }
    case Source::Controller:
        input.setAcceleration(tiltFor(*gamepad_->stickX()));
        break;
    case Source::Mouse: {
        const float w = static_cast<float>(std::max(window.width(), 1));
        // In a window 800 pixels wide, x = 600 gives a lean of 0.5 and the middle gives 0.
        input.setAcceleration(tiltFor(input.mousePosition().x / w * 2.0f - 1.0f));
        break;
    }
    }
}

} // namespace backends

#pragma once

#include "backends/desktop/EventHandler.h"
#include "rl/Math.h"

#include <optional>

struct _SDL_Sensor;

namespace backends {

class DesktopGamepad;

// The device's tilt for the settings' tilt mode, as the engine's acceleration (in units of gravity,
// x to the right, lying flat (0, 0, -1)): from the machine's accelerometer through SDL's sensor API
// where there is one; else a game controller's stick, leaned as the device would be tilted; else the
// mouse's place across the window (the left edge full left, the right edge full right). Fed only
// while the tilt mode is on.
class DesktopTilt final : public EventHandler {
public:
    explicit DesktopTilt(const DesktopGamepad* gamepad = nullptr);
    ~DesktopTilt() override;
    DesktopTilt(const DesktopTilt&) = delete;
    DesktopTilt& operator=(const DesktopTilt&) = delete;

    bool handleEvent(const SDL_Event&, rl::World&, DesktopWindow&) override { return false; }
    void beforeFrame(rl::World& world, DesktopWindow& window) override;

    enum class Source { Accelerometer, Controller, Mouse };
    // Where the tilt comes from now.
    Source source() const;

    // A sideways lean from -1 to 1 as a tilt of the device.
    static rl::Vec3 tiltFor(float lean);
    // An accelerometer's reading (m/s², what pushes the device up from the ground) as the engine's tilt.
    static rl::Vec3 fromAccelerometer(const float ms2[3]);

private:
    const DesktopGamepad* gamepad_;
    _SDL_Sensor* sensor_ = nullptr;
    bool initialised_ = false;
};

} // namespace backends

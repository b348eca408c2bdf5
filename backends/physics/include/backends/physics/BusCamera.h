#pragma once

#include "game/platform/VehicleCamera.h"

namespace backends {

// The vehicle camera of the bus (scene data: "VehicleCamera"): each frame, after everything has
// moved, it puts its object behind the bus (TPS, swinging round behind it as the bus turns), at the
// driver's eyes (WHEEL), at the windscreen (FPS) or high above (TOP). FIXED and CINEMATIC leave the
// camera where the game puts it.
class BusCamera final : public game::VehicleCamera {
public:
    void LateUpdate() override;

private:
    const void* following_ = nullptr; // the vehicle followed last frame, only to tell a change
    float yaw_ = 0;                   // radians, the direction the chase view looks along
};

} // namespace backends

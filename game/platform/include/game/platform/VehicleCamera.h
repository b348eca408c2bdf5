#pragma once

#include "rl/Component.h"
#include "rl/GameObject.h"
#include "rl/Reflection.h"

namespace game {

// The vehicle camera's views: third-person chase (TPS), the driver's view at the wheel (WHEEL), and
// views the game leaves alone: the hood (FPS), a fixed spot (FIXED), cut-scenes (CINEMATIC) and from
// above (TOP).
enum class CameraMode { TPS, FPS, WHEEL, FIXED, CINEMATIC, TOP };

// The camera of the active player vehicle: every frame, after everything has moved, it puts its own
// object where the chosen view wants it. Without a vehicle controller behind it, it only holds the mode.
class VehicleCamera : public rl::Component {
public:
    CameraMode cameraMode = CameraMode::TPS;
    // The vehicle to follow; empty: the active player vehicle.
    rl::Ref<rl::GameObject> target;
    float distance = 14.0f;   // TPS: metres behind the vehicle
    float height = 5.0f;      // TPS: metres above its origin
    float lookHeight = 2.0f;  // TPS: the point looked at, above the vehicle's origin
    float turnDamping = 4.0f; // TPS: how quickly the view swings round behind the vehicle, per second
    float topHeight = 40.0f;  // TOP: metres above the vehicle

    // Scene-data fields, for this class and for the camera classes built on it.
    template <class T> static void describe(rl::ClassBuilder<T>& c) {
        c.template enumField<CameraMode>(
             "cameraMode", &VehicleCamera::cameraMode,
             {{"TPS", 0}, {"FPS", 1}, {"WHEEL", 2}, {"FIXED", 3}, {"CINEMATIC", 4}, {"TOP", 5}})
            .template field<rl::Ref<rl::GameObject>>("target", &VehicleCamera::target)
            .template field<float>("distance", &VehicleCamera::distance)
            .template field<float>("height", &VehicleCamera::height)
            .template field<float>("lookHeight", &VehicleCamera::lookHeight)
            .template field<float>("turnDamping", &VehicleCamera::turnDamping)
            .template field<float>("topHeight", &VehicleCamera::topHeight);
    }
};

} // namespace game

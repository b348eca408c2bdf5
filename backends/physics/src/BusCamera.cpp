/*
 * Places the camera relative to the target's vehicle or, with no target, the active player
 * vehicle. Only the TPS view lags: it eases a stored yaw toward the bus's heading. The other modes
 * set that yaw to the heading, so a switch to TPS starts right behind the bus.
 */
#include "backends/physics/BusCamera.h"

#include "game/platform/VehicleSettings.h"
#include "rl/World.h"

#include <cmath>

namespace backends {

namespace {
float wrapPi(float a) {
    while (a > rl::kPi) {
        a -= 2.0f * rl::kPi;
    }
    while (a < -rl::kPi) {
        a += 2.0f * rl::kPi;
    }
    return a;
}
} // namespace

void BusCamera::LateUpdate() {
    game::CarController* car = nullptr;
    if (rl::GameObject* followed = target.get()) {
        car = followed->GetComponent<game::CarController>();
    } else {
        car = game::VehicleSettings::instance().activePlayerVehicle();
    }
    if (!car || !car->gameObject()) {
        following_ = nullptr;
        return;
    }
    const rl::Transform& bus = car->transform();
    rl::Transform& me = transform();
    const rl::Vec3 position = bus.position();
    const rl::Vec3 forward = bus.forward();
    // Zero along +Z and growing toward +X, which matches the sine and cosine used for the TPS
    // view.
    const float heading = std::atan2(forward.x, forward.z);
    if (following_ != car) {
        following_ = car;
        yaw_ = heading; // a new vehicle: start right behind it
    }
    const float dt = world().time().deltaTime;
    switch (cameraMode) {
    case game::CameraMode::TPS: {
        const float damping = std::isfinite(turnDamping) ? std::max(turnDamping, 0.0f) : 0.0f;
        // Takes the short way round: from yaw 3.0 to heading -3.0 the turn is about +0.28, not -6.
        // The exponential keeps the easing independent of frame rate; zero damping holds the yaw.
        yaw_ = wrapPi(yaw_ + wrapPi(heading - yaw_) * (1.0f - std::exp(-damping * dt)));
        const rl::Vec3 along{std::sin(yaw_), 0.0f, std::cos(yaw_)};
        me.setPosition(position - along * distance + rl::Vec3::up() * height);
        me.lookAt(position + rl::Vec3::up() * lookHeight);
        return;
    }
    case game::CameraMode::WHEEL:
        me.setPosition(bus.transformPoint(car->driverEye()));
        me.setRotation(bus.rotation());
        break;
    case game::CameraMode::FPS: {
        const rl::Vec3 eye = car->driverEye();
        me.setPosition(bus.transformPoint({0.0f, eye.y, eye.z + 0.6f}));
        me.setRotation(bus.rotation());
        break;
    }
    case game::CameraMode::TOP:
        me.setPosition(position + rl::Vec3::up() * topHeight);
        // World up would be parallel to this view, so the bus's forward serves as the picture's
        // up.
        me.setRotation(rl::Quat::lookRotation(-rl::Vec3::up(), forward));
        break;
    case game::CameraMode::FIXED:
    case game::CameraMode::CINEMATIC:
        break;
    }
    yaw_ = heading;
}

} // namespace backends

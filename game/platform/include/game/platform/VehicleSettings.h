#pragma once

#include "game/platform/CarController.h"
#include "rl/Ref.h"

namespace game {

// How the player steers: the on-screen steering wheel, tilting the device, or arrow buttons.
enum class InputMode { SteeringWheel, Tilt, TouchScreen };

// The vehicle controller's settings, shared by the whole game like a project setting, and the
// active player vehicle: the bus the player drives now. A vehicle registers itself when it becomes
// active (the last one wins) and leaves when it stops being active.
class VehicleSettings {
public:
    static VehicleSettings& instance() {
        static VehicleSettings settings;
        return settings;
    }

    InputMode inputMode = InputMode::SteeringWheel;
    bool automaticGear = true;
    bool automaticReverse = true;
    // How quickly throttle and steering follow a held on-screen button, in full travels per second.
    float buttonSensitivity = 3.0f;

    // The registered player vehicle, or null when none is live.
    CarController* activePlayerVehicle() const { return active_.get(); }
    void registerPlayerVehicle(CarController* vehicle) { active_.reset(vehicle); }
    // Leaves only if this vehicle is the registered one.
    void deregisterPlayerVehicle(const CarController* vehicle) {
        if (active_.get() == vehicle) {
            active_.reset();
        }
    }

    // Back to the defaults, with no player vehicle (a new run, a test).
    void reset() { *this = VehicleSettings{}; }

private:
    rl::Ref<CarController> active_;
};

} // namespace game

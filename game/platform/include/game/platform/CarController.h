#pragma once

#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/Reflection.h"

namespace rl {
class Rigidbody;
}

namespace game {

// Which engine sound a vehicle plays; off means it has no engine audio at all.
enum class AudioType { simple, layered, off };

// A one-shot gear request: the vehicle takes it at its next physics step and sets it back to none.
enum class GearShift { none, up, down };

// What a driver (the keyboard, the on-screen controls, the autopilot, a replay) asks of a vehicle.
// The vehicle reads nothing else.
struct VehicleControls {
    float throttle = 0; // 0..1
    float brake = 0;    // 0..1; with automatic reverse, holding it at a standstill backs the vehicle up
    float steer = 0;    // -1 full left .. 1 full right
    bool handbrake = false;
    GearShift gearShift = GearShift::none;
};

// A vehicle as the game sees it: the bus the player drives. The physics of it belong to the
// vehicle controller behind this interface.
class CarController : public rl::Component {
public:
    bool engineRunning = false;    // no drive force until the engine runs
    float fuelConsumptionRate = 0; // written by the game's fuel tick
    AudioType audioType = AudioType::simple;
    VehicleControls controls; // filled by whoever drives, every frame or step
    // A brake the level puts on over the driver's (the finish line holds the bus with it). Drivers
    // rewrite `controls` every step and never touch this: the vehicle brakes at least this hard, and its
    // brakeInput() shows it, whatever the pedal says. 0 for none.
    float heldBrake = 0;

    // The fields every vehicle class shows to scene data; a vehicle class calls this from its own
    // describe().
    template <class T> static void describe(rl::ClassBuilder<T>& c) {
        c.template field<bool>("engineRunning", &CarController::engineRunning)
            .template field<float>("fuelConsumptionRate", &CarController::fuelConsumptionRate)
            .template enumField<AudioType>("audioType", &CarController::audioType,
                                           {{"simple", 0}, {"layered", 1}, {"off", 2}});
    }

    // Kilometres per hour: the length of the body's velocity times 3.6 (one world unit is a metre).
    virtual float speed() const = 0;
    // How hard the vehicle brakes right now, 0..1 (with automatic reverse, the throttle brakes while
    // the vehicle backs up).
    virtual float brakeInput() const = 0;
    // The physics body; null before the vehicle has woken.
    virtual rl::Rigidbody* rigidbody() const = 0;
    // -1 reverse, 0 neutral, 1.. the forward gears.
    virtual int gear() const = 0;
    virtual int forwardGearCount() const = 0;
    virtual float engineRpm() const = 0;
    // Where the driver's eyes are, in the vehicle's own space (the wheel view's camera point).
    virtual rl::Vec3 driverEye() const = 0;
};

} // namespace game

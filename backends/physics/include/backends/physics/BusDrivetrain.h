#pragma once

#include "backends/physics/BusModel.h"
#include "game/platform/CarController.h"

namespace backends {

// The bus's engine, gearbox, brakes and steering box, with no physics library in sight: from the
// driver's controls and the bus's speed it works out the drive force, the braking and the angle of
// the front wheels for one physics step.
//
// Gears: -1 reverse, 0 neutral, 1..6. With automatic gear the box shifts up and down by engine speed;
// without it the driver's gear requests move through R, N, 1..6. With automatic reverse, holding the
// brake at a standstill (for 0.4 s) selects reverse, and then the brake pedal drives backwards and the
// throttle brakes; the throttle at a standstill selects first gear again.
class BusDrivetrain {
public:
    struct Input {
        game::VehicleControls controls;
        float heldBrake = 0;    // a brake over the driver's, which no pedal takes off
        float forwardSpeed = 0; // m/s along the bus's nose, negative when rolling backwards
        bool engineRunning = false;
        bool automaticGear = true;
        bool automaticReverse = true;
        float dt = 0.02f;
    };
    struct Output {
        float driveForce = 0;     // N at the driven (rear) wheels, positive forwards
        float brakeForce = 0;     // N over all wheels
        float handbrakeForce = 0; // N at the rear wheels
        float steerAngle = 0;     // degrees at the front wheels, positive to the right
        float resistance = 0;     // N along the nose: rolling, air and engine braking
        float brakeInput = 0;     // 0..1, what the brake lamps show
    };

    static constexpr int kForwardGears = 6;

    explicit BusDrivetrain(const BusModel& model = {});
    void setModel(const BusModel& model);

    Output step(const Input& in);

    int gear() const { return gear_; }
    float rpm() const { return rpm_; }
    float steerAngle() const { return steerAngle_; }

private:
    float ratio(int gear) const;
    float engineOmega(float wheelOmega, int gear) const;

    BusModel model_;
    float finalDrive_ = 6.0f;
    float maxTorque_ = 1000.0f;
    int gear_ = 1;
    float rpm_ = 0;
    float steerAngle_ = 0;
    float shiftTimer_ = 0;
    float reverseHold_ = 0;
};

} // namespace backends

#include "backends/physics/BusDrivetrain.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace backends {

namespace {
constexpr float kTwoPi = 6.28318530718f;
constexpr float kRpmToOmega = kTwoPi / 60.0f;
constexpr float kGravity = 9.81f;

// A six-speed city-bus automatic and a diesel (or electric) engine governed a little above its
// rated speed.
constexpr std::array<float, BusDrivetrain::kForwardGears> kRatios{3.36f, 1.91f, 1.42f, 1.00f, 0.72f, 0.62f};
constexpr float kReverseRatio = 4.0f;
constexpr float kIdleRpm = 600.0f;
constexpr float kRatedRpm = 1800.0f;    // full power from here
constexpr float kGovernorRpm = 2300.0f; // no drive above
constexpr float kTopGearRpm = 1900.0f;  // the engine speed at top speed in top gear
constexpr float kShiftUpRpm = 1900.0f;
constexpr float kShiftDownRpm = 1000.0f;
constexpr float kShiftTime = 0.25f; // s without drive while the box changes gear
constexpr float kReverseTopSpeed = 15.0f / 3.6f;

constexpr float kStandstill = 0.5f;   // m/s: slower than this the bus counts as standing
constexpr float kReverseDelay = 0.4f; // s the brake is held at a standstill before reverse engages
constexpr float kPedalDown = 0.1f;
constexpr float kPedalUp = 0.05f;
constexpr float kHoldDeceleration = 2.5f; // the brake that keeps a standing bus from creeping
constexpr float kHandbrakeGrip = 0.6f;    // share of the bus's weight the handbrake can hold
constexpr float kRolling = 0.008f;        // rolling resistance coefficient
constexpr float kAirDensity = 1.2f;
constexpr float kDragCoefficient = 0.65f;
constexpr float kEngineBraking = 0.25f;  // m/s^2 when coasting in gear
constexpr float kSteerRate = 70.0f;      // degrees per second at the wheels
constexpr float kSteerAtTopSpeed = 0.3f; // share of the full lock left at top speed

float clean(float v, float lo, float hi) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f;
}
} // namespace

BusDrivetrain::BusDrivetrain(const BusModel& model) {
    setModel(model);
}

void BusDrivetrain::setModel(const BusModel& model) {
    model_ = model;
    const float topSpeed = std::max(model_.topSpeed, 5.0f) / 3.6f;
    // Top speed falls where the engine runs at kTopGearRpm in top gear.
    finalDrive_ = kTopGearRpm * kRpmToOmega * model_.wheelRadius / (topSpeed * kRatios.back());
    maxTorque_ = model_.enginePower * 1000.0f / (kRatedRpm * kRpmToOmega);
}

float BusDrivetrain::ratio(int gear) const {
    if (gear > 0) {
        return kRatios[static_cast<std::size_t>(std::min(gear, kForwardGears) - 1)];
    }
    return gear < 0 ? kReverseRatio : 0.0f;
}

float BusDrivetrain::engineOmega(float wheelOmega, int gear) const {
    return std::max(kIdleRpm * kRpmToOmega, wheelOmega * ratio(gear) * finalDrive_);
}

BusDrivetrain::Output BusDrivetrain::step(const Input& in) {
    const float throttle = clean(in.controls.throttle, 0.0f, 1.0f);
    const float brakePedal = clean(in.controls.brake, 0.0f, 1.0f);
    const float steer = clean(in.controls.steer, -1.0f, 1.0f);
    const float dt = std::isfinite(in.dt) && in.dt > 0.0f ? in.dt : 0.02f;
    const float v = std::isfinite(in.forwardSpeed) ? in.forwardSpeed : 0.0f;
    const float speed = std::fabs(v);
    const bool standing = speed < kStandstill;
    const float mass = model_.mass;

    // Gear requests.
    switch (in.controls.gearShift) {
    case game::GearShift::up:
        if (!in.automaticGear) {
            gear_ = std::min(gear_ + 1, kForwardGears);
        } else if (gear_ < 0 && standing) {
            gear_ = 1;
        }
        break;
    case game::GearShift::down:
        if (!in.automaticGear) {
            gear_ = std::max(gear_ - 1, -1);
        } else if (gear_ > 0 && standing) {
            gear_ = -1;
        }
        break;
    case game::GearShift::none:
        break;
    }
    if (in.automaticGear && gear_ == 0) {
        gear_ = 1; // the automatic has no neutral of its own
    }
    if (in.automaticReverse && standing && gear_ >= 1 && brakePedal > kPedalDown && throttle < kPedalUp) {
        reverseHold_ += dt;
        if (reverseHold_ >= kReverseDelay - 1e-4f) {
            gear_ = -1;
            reverseHold_ = 0.0f;
        }
    } else {
        reverseHold_ = 0.0f;
    }
    if (in.automaticReverse && standing && gear_ < 0 && throttle > kPedalDown && brakePedal < kPedalUp) {
        gear_ = 1;
    }

    // Which pedal drives and which brakes.
    float drive = throttle;
    float brake = brakePedal;
    if (in.automaticReverse && gear_ < 0) {
        std::swap(drive, brake);
    }
    // A held brake brakes whichever way the bus is geared, and the throttle doesn't beat it.
    const float held = clean(in.heldBrake, 0.0f, 1.0f);
    if (held > 0.0f) {
        brake = std::max(brake, held);
        drive = 0.0f;
    }

    // The automatic shifts by engine speed.
    const float wheelOmega = speed / model_.wheelRadius;
    if (in.automaticGear && gear_ >= 1 && shiftTimer_ <= 0.0f) {
        const float rpmNow = wheelOmega * ratio(gear_) * finalDrive_ / kRpmToOmega;
        if (gear_ < kForwardGears && rpmNow > kShiftUpRpm) {
            ++gear_;
            shiftTimer_ = kShiftTime;
        } else if (gear_ > 1 && rpmNow < kShiftDownRpm) {
            --gear_;
            shiftTimer_ = kShiftTime;
        }
    }
    shiftTimer_ = std::max(0.0f, shiftTimer_ - dt);

    // Engine and drive.
    const float gearRatio = ratio(gear_);
    const float omega = engineOmega(wheelOmega, gear_);
    if (!in.engineRunning) {
        rpm_ = 0.0f;
    } else if (gearRatio == 0.0f) {
        rpm_ = kIdleRpm + drive * (kGovernorRpm - kIdleRpm) * 0.8f; // revving in neutral
    } else {
        rpm_ = std::min(omega / kRpmToOmega, kGovernorRpm);
    }
    Output out;
    if (in.engineRunning && gearRatio > 0.0f && drive > 0.0f && brake < kPedalUp && shiftTimer_ <= 0.0f &&
        omega < kGovernorRpm * kRpmToOmega) {
        const float torque =
            omega <= kRatedRpm * kRpmToOmega ? maxTorque_ : model_.enginePower * 1000.0f / omega;
        float force =
            std::min(torque * gearRatio * finalDrive_ / model_.wheelRadius, mass * model_.launchAcceleration);
        const float direction = gear_ < 0 ? -1.0f : 1.0f;
        const float top = gear_ < 0 ? kReverseTopSpeed : model_.topSpeed / 3.6f;
        if (v * direction >= 0.0f) {
            force *= std::clamp((top - speed) / (0.02f * top), 0.0f, 1.0f); // the governor
        }
        out.driveForce = direction * force * drive;
    }

    // Brakes: the service brake, the hold that keeps a standing bus still, the handbrake.
    out.brakeForce = brake * mass * model_.brakeDeceleration;
    if (standing && drive < kPedalUp) {
        out.brakeForce = std::max(out.brakeForce, mass * kHoldDeceleration);
    }
    if (in.controls.handbrake) {
        out.handbrakeForce = mass * kGravity * kHandbrakeGrip;
        out.driveForce = 0.0f;
    }
    out.brakeInput = brake;

    // What slows a rolling bus by itself, never more than stops it within the step.
    if (speed > 0.05f) {
        float resist = kRolling * mass * kGravity +
                       0.5f * kAirDensity * kDragCoefficient * model_.width * model_.height * speed * speed;
        if (in.engineRunning && gearRatio > 0.0f && drive < kPedalUp && speed > 1.0f) {
            resist += mass * kEngineBraking;
        }
        resist = std::min(resist, mass * speed / dt);
        out.resistance = v > 0.0f ? -resist : resist;
    }

    // Steering: less lock the faster the bus goes, and the wheels turn at a steady rate.
    const float speedShare = std::clamp(speed / (std::max(model_.topSpeed, 5.0f) / 3.6f), 0.0f, 1.0f);
    const float lock = model_.maxSteerAngle * (1.0f - (1.0f - kSteerAtTopSpeed) * speedShare);
    const float target = steer * lock;
    const float maxTurn = kSteerRate * dt;
    steerAngle_ += std::clamp(target - steerAngle_, -maxTurn, maxTurn);
    out.steerAngle = steerAngle_;
    return out;
}

} // namespace backends

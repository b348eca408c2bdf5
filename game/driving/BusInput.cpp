/*
 * Turns the input axes into pedal and wheel settings on physics steps, and measures the bus's
 * motion on frames. The two halves share no state: FixedUpdate writes the car's controls, while
 * Update writes the read-outs and the remembered heading. Without a CarController neither does
 * anything, and Update also needs its rigidbody, so the read-outs then keep their last values.
 */
#include "driving/BusInput.h"

#include "game/platform/CarController.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr float kStandingKmh = 0.5f;
constexpr float kTurningDegreesPerSecond = 2.0f;

// Degrees from +z, growing towards +x, so a rising heading is a right turn.
float headingOf(const rl::Transform& t) {
    const rl::Vec3 f = t.forward();
    return std::atan2(f.x, f.z) * rl::kRad2Deg;
}
} // namespace

void BusInput::describe(rl::ClassBuilder<BusInput>& c) {
    c.field("speed", &BusInput::speed)
        .enumField("motion", &BusInput::motion, {{"standing", 0}, {"forwards", 1}, {"backwards", 2}})
        .enumField("turning", &BusInput::turning, {{"straight", 0}, {"left", 1}, {"right", 2}});
}

CarController* BusInput::car() const {
    return GetComponent<CarController>();
}

void BusInput::FixedUpdate() {
    CarController* bus = car();
    if (!bus) {
        return;
    }
    const rl::Input& input = world().facilities().input;
    const float vertical = std::clamp(input.GetAxis("Vertical"), -1.0f, 1.0f);
    // One axis feeds both pedals, so they are never pressed together: -0.4 gives throttle 0 and
    // brake 0.4.
    bus->controls.throttle = std::max(vertical, 0.0f);
    bus->controls.brake = std::max(-vertical, 0.0f);
    bus->controls.steer = std::clamp(input.GetAxis("Horizontal"), -1.0f, 1.0f);
}

void BusInput::Update() {
    const CarController* bus = car();
    const rl::Rigidbody* body = bus ? bus->rigidbody() : nullptr;
    if (!body) {
        return;
    }
    speed = bus->speed();
    // The dot product drops sideways sliding and keeps the sign that tells forwards from
    // backwards; 3.6 turns m/s into km/h.
    const float along = rl::dot(body->velocity(), transform().forward()) * 3.6f;
    motion = std::fabs(along) < kStandingKmh ? Motion::standing
             : along > 0                     ? Motion::forwards
                                             : Motion::backwards;

    // The heading moves only with a physics step, and not every frame has one.
    const float heading = headingOf(transform());
    const double stepTime = world().time().fixedTime;
    if (headingKnown_ && stepTime > lastStepTime_) {
        // The heading jumps at 180 degrees, so the difference is brought back to the short way
        // round: 179 to -179 gives -358, which becomes 2, a right turn.
        float turn = heading - lastHeading_;
        if (turn > 180.0f) {
            turn -= 360.0f;
        } else if (turn < -180.0f) {
            turn += 360.0f;
        }
        const float rate = turn / static_cast<float>(stepTime - lastStepTime_);
        turning = std::fabs(rate) < kTurningDegreesPerSecond ? Turning::straight
                  : rate > 0                                 ? Turning::right
                                                             : Turning::left;
    }
    // The first pass only stores a heading to compare with. Frames without a new step leave
    // turning as it was.
    if (!headingKnown_ || stepTime > lastStepTime_) {
        lastHeading_ = heading;
        lastStepTime_ = stepTime;
        headingKnown_ = true;
    }
}

} // namespace game

/*
 * Turns touches and device tilt into the Horizontal and Vertical input axes. Each frame Update
 * reads the input mode from the vehicle settings, shows the matching group of controls, works out
 * the steering for that mode and the pedal for all modes, and sends both. Wheel, arrows and pedals
 * keep their position between frames, so they move gradually; tilt is read afresh. Disabling the
 * component clears that state and sends zeros, so no input is left standing.
 */
#include "driving/OnScreenControls.h"

#include "game/platform/VehicleSettings.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/ui/Layout.h"
#include "rl/ui/Pointer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace game {

namespace {

constexpr const char* kSource = "on-screen controls";

// A button counts only while it is active in the hierarchy, so one that is hidden under a finger
// is released at once.
bool held(const rl::Ref<rl::GameObject>& o) {
    const rl::GameObject* g = o.get();
    return g && g->activeInHierarchy() && rl::ui::isPressed(*g);
}

void show(const rl::Ref<rl::GameObject>& o, bool on) {
    if (rl::GameObject* g = o.get(); g && g->activeSelf() != on) {
        g->SetActive(on);
    }
}

// Moves a value towards a target by at most step.
float towards(float value, float target, float step) {
    // The min and max stop it exactly at the target: from 0.9 towards 1 by 0.25 gives 1, not 1.15.
    // A step of zero leaves the value alone.
    return value < target ? std::min(target, value + step) : std::max(target, value - step);
}

} // namespace

void OnScreenControls::describe(rl::ClassBuilder<OnScreenControls>& c) {
    c.field("wheelControls", &OnScreenControls::wheelControls)
        .field("arrowControls", &OnScreenControls::arrowControls)
        .field("tiltControls", &OnScreenControls::tiltControls)
        .field("wheel", &OnScreenControls::wheel)
        .field("steerLeft", &OnScreenControls::steerLeft)
        .field("steerRight", &OnScreenControls::steerRight)
        .field("gas", &OnScreenControls::gas)
        .field("brake", &OnScreenControls::brake)
        .field("maxWheelAngle", &OnScreenControls::maxWheelAngle)
        .field("wheelReturnSpeed", &OnScreenControls::wheelReturnSpeed)
        .field("tiltRange", &OnScreenControls::tiltRange)
        .field("wheelAngle", &OnScreenControls::wheelAngle)
        .field("steer", &OnScreenControls::steer)
        .field("pedal", &OnScreenControls::pedal)
        .op("Calibrate", &OnScreenControls::Calibrate);
}

void OnScreenControls::OnEnable() {
    // While these controls are on, the arrow keys no longer move the interface focus; OnDisable
    // gives them back.
    world().facilities().focus.arrowKeys = false;
    // Forgets the mode last shown, so the next Update sets the groups again even if the setting
    // has not changed.
    shownMode_ = -1;
}

void OnScreenControls::OnDisable() {
    world().facilities().focus.arrowKeys = true;
    wheelHeld_ = false;
    wheelAngle = steer = pedal = arrowSteer_ = 0.0f;
    // Update no longer runs once disabled, so without this the axes would keep the last steering
    // and pedal sent.
    send(0.0f, 0.0f);
    if (rl::GameObject* w = wheel.get()) {
        w->transform().setLocalEulerAngles({0, 0, 0});
    }
}

void OnScreenControls::Calibrate() {
    // The current tilt becomes straight ahead: calibrated at 0.2, a later reading of 0.3 counts as
    // 0.1.
    tiltZero_ = world().facilities().input.acceleration().x;
}

void OnScreenControls::showFor(int mode) {
    // The groups are switched only when the mode changes, so a group that other code hides in
    // between stays hidden.
    if (mode == shownMode_) {
        return;
    }
    shownMode_ = mode;
    show(wheelControls, mode == static_cast<int>(InputMode::SteeringWheel));
    show(tiltControls, mode == static_cast<int>(InputMode::Tilt));
    show(arrowControls, mode == static_cast<int>(InputMode::TouchScreen));
}

float OnScreenControls::wheelSteer(float dt) {
    rl::GameObject* w = wheel.get();
    const auto at = w && w->activeInHierarchy() ? rl::ui::pressPosition(*w) : std::nullopt;
    // Where the wheel sits on screen matters only under a finger (working it out walks the canvas).
    const auto place = at ? rl::ui::placementOf(*w) : std::nullopt;
    if (at && place) {
        // The wheel turns with the finger round its centre; screen angles grow anticlockwise, so a
        // turn to the right makes them smaller.
        const rl::Vec2 c = place->rect.center();
        const float angle = std::atan2(at->y - c.y, at->x - c.x) * rl::kRad2Deg;
        // The first frame of a touch only records the finger's angle, so the wheel does not jump
        // to where it was grabbed.
        if (wheelHeld_) {
            float delta = lastPointerAngle_ - angle;
            // Takes the short way round where atan2 jumps from 180 to -180. A finger going from
            // 179 to -179 gives a difference of 358, which becomes -2, a small turn to the left.
            delta = std::remainder(delta, 360.0f);
            // Turning past the stop is not stored up, so the wheel comes back as soon as the
            // finger reverses.
            wheelAngle = std::clamp(wheelAngle + delta, -maxWheelAngle, maxWheelAngle);
        }
        wheelHeld_ = true;
        lastPointerAngle_ = angle;
    } else {
        wheelHeld_ = false;
        // Once released, the wheel turns back to the centre at wheelReturnSpeed degrees per
        // second; a negative speed counts as zero and leaves it where it is.
        wheelAngle = towards(wheelAngle, 0.0f, std::max(0.0f, wheelReturnSpeed) * dt);
    }
    if (w) {
        // Every frame, mostly at rest: the same turn (to the bit) over the rotation it gave is left as
        // it is, which spares working the rotation out and the wheel's children their kept places.
        rl::Transform& t = w->transform();
        const float turn = -wheelAngle;
        const rl::Quat& now = t.localRotation();
        // Comparing the rotation as well as the turn catches a change made elsewhere, such as the
        // reset in OnDisable, and the wheel is then set again.
        const bool same = wheelTurned_ && std::memcmp(&turn, &wheelTurn_, sizeof turn) == 0 &&
                          std::memcmp(&now, &wheelRotation_, sizeof now) == 0 && !t.watched();
#ifndef NDEBUG
        if (same) {
            const rl::Quat fresh = rl::Quat::euler({0, 0, turn});
            assert(std::memcmp(&now, &fresh, sizeof now) == 0 &&
                   "a kept turn of the wheel differs from a fresh one");
        }
#endif
        if (!same) {
            t.setLocalEulerAngles({0, 0, turn});
            wheelTurned_ = true;
            wheelTurn_ = turn;
            wheelRotation_ = t.localRotation();
        }
    }
    // A share of full lock from -1 to 1: 90 degrees out of 180 gives 0.5. A limit of zero gives no
    // steering instead of a division by zero.
    return maxWheelAngle > 0.0f ? wheelAngle / maxWheelAngle : 0.0f;
}

void OnScreenControls::Update() {
    // Unscaled time, so the wheel and pedals still move while game time is slowed or stopped.
    const float dt = world().time().unscaledDeltaTime;
    const VehicleSettings& settings = VehicleSettings::instance();
    showFor(static_cast<int>(settings.inputMode));
    // The most a button-driven value may change in this frame. A sensitivity of 3 and a frame of
    // 0.02 seconds give 0.06, so going from rest to full takes 17 frames.
    const float rate = std::max(0.0f, settings.buttonSensitivity) * dt;

    switch (settings.inputMode) {
    case InputMode::SteeringWheel:
        steer = wheelSteer(dt);
        break;
    case InputMode::TouchScreen: {
        // Holding both arrows cancels out to 0, and the steering eases back to the centre.
        const float target = (held(steerRight) ? 1.0f : 0.0f) - (held(steerLeft) ? 1.0f : 0.0f);
        arrowSteer_ = towards(arrowSteer_, target, rate);
        steer = arrowSteer_;
        break;
    }
    case InputMode::Tilt: {
        const float x = world().facilities().input.acceleration().x - tiltZero_;
        // A reading that is not finite, or a range of zero, steers straight ahead. Otherwise 0.25
        // with a range of 0.5 gives 0.5, and tilting beyond the range stays at full lock.
        steer = tiltRange > 0.0f && std::isfinite(x) ? std::clamp(x / tiltRange, -1.0f, 1.0f) : 0.0f;
        break;
    }
    }
    // Gas and brake share one axis, 1 and -1, so changing from one to the other passes through 0
    // at the same rate. This runs in every input mode.
    const float target = (held(gas) ? 1.0f : 0.0f) - (held(brake) ? 1.0f : 0.0f);
    pedal = towards(pedal, target, rate);
    send(steer, pedal);
}

void OnScreenControls::send(float horizontal, float vertical) {
    rl::Input& input = world().facilities().input;
    // Both axes are sent under one source name, so each call replaces this component's own earlier
    // value.
    input.setAxisFrom(kSource, "Horizontal", horizontal);
    input.setAxisFrom(kSource, "Vertical", vertical);
}

} // namespace game

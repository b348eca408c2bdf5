/*
 * Turns drags and the automatic spin into yaw and pitch velocities, which LateUpdate adds to the
 * stored angles before easing the camera's rotation toward them and placing it `distance` from the
 * target. Preset views and restored angles write those same stored angles, so the next LateUpdate
 * eases to them as it would after a drag. The velocities outlive the frame and fade, which lets
 * the camera glide on after a drag ends.
 */
#include "driving/Orbit.h"

#include "driving/Gameplay.h"
#include "menus/MenuManager.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/render/Camera.h"

namespace game {

rl::LiveRef<Orbit> Orbit::instance;

namespace {
// Touch movement in pixels is worth a quarter of the mouse axes' units.
constexpr float kTouchDragScale = 0.25f;
// With xSpeed and ySpeed at 1, a 10 pixel touch drag counts as 2.5 units and adds 0.125 to the yaw
// velocity and 0.05 to the pitch velocity, both in degrees per frame.
constexpr float kYawGain = 0.05f;
constexpr float kPitchGain = 0.02f;
} // namespace

void Orbit::describe(rl::ClassBuilder<Orbit>& c) {
    c.field("target", &Orbit::target)
        .field("autoRotateOn", &Orbit::autoRotateOn)
        .field("autoRotateReverse", &Orbit::autoRotateReverse)
        .field("autoRotateSpeed", &Orbit::autoRotateSpeed)
        .field("autoRotateSpeedFast", &Orbit::autoRotateSpeedFast)
        .field("distance", &Orbit::distance)
        .field("currentHeight", &Orbit::currentHeight)
        .field("xSpeed", &Orbit::xSpeed)
        .field("ySpeed", &Orbit::ySpeed)
        .field("yMinLimit", &Orbit::yMinLimit)
        .field("yMaxLimit", &Orbit::yMaxLimit)
        .field("distanceMin", &Orbit::distanceMin)
        .field("distanceMax", &Orbit::distanceMax)
        .field("smoothTime", &Orbit::smoothTime)
        .field("autoTimer", &Orbit::autoTimer)
        .field("rotationYAxis", &Orbit::rotationYAxis)
        .field("rotationYYAxis", &Orbit::rotationYYAxis)
        .field("rotationXAxis", &Orbit::rotationXAxis)
        .field("rotationZAxis", &Orbit::rotationZAxis)
        .field("lerp_val", &Orbit::lerp_val)
        .field("velocityX", &Orbit::velocityX)
        .field("velocityY", &Orbit::velocityY);
    c.op("side_view", &Orbit::side_view)
        .op("top_view", &Orbit::top_view)
        .op("reset_view", &Orbit::reset_view)
        .op("SaveRotationValues", &Orbit::SaveRotationValues)
        .op("SetRotationValues", &Orbit::SetRotationValues)
        .op("leave_view", &Orbit::leave_view);
}

// Takes off one full turn at most before limiting: with limits -20 and 80, 370 becomes 10, while
// 800 becomes 440 and ends at 80.
float Orbit::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) {
        angle += 360.0f;
    }
    if (angle > 360.0f) {
        angle -= 360.0f;
    }
    if (angle < min) {
        return min;
    }
    if (angle > max) {
        return max;
    }
    return angle;
}

// The tag lookup replaces any target set in the scene data. Free mode starts with the same
// distance and pitch as top_view.
void Orbit::Start() {
    instance = this;
    target = world().findWithTag("cam_point");
    if (MenuManager::FreeMode) {
        distance = 22.0f;
        rotationXAxis = 42.0f;
    }
}

bool Orbit::dragsAllowed() const {
    const Gameplay* level = Gameplay::instance.get();
    return level && level->canorbit;
}

void Orbit::LateUpdate() {
    const rl::Time& time = world().time();
    if (const rl::GameObject* point = target.get()) {
        rotationYYAxis = rotationYAxis;
        const rl::Input& input = world().facilities().input;
        float dragX = input.GetAxis("Mouse X");
        float dragY = input.GetAxis("Mouse Y");
        const bool drags = dragsAllowed();
        if (input.touchCount() > 0 && drags) {
            const rl::Touch touch = input.GetTouch(0);
            dragX = touch.deltaPosition.x * kTouchDragScale;
            dragY = touch.deltaPosition.y * kTouchDragScale;
        }
        // The button test gates touch drags too: the touch branch above replaces the amounts but
        // adds nothing by itself.
        if (input.GetMouseButton(0) && drags) {
            velocityX += dragX * xSpeed * kYawGain;
            velocityY += dragY * ySpeed * kPitchGain;
        }
        // Yaw may grow without bound, but pitch stays within its limits; an upward drag (positive
        // dragY) lowers the pitch.
        rotationYAxis += velocityX;
        rotationXAxis = ClampAngle(rotationXAxis - velocityY, yMinLimit, yMaxLimit);

        const rl::Transform& aim = point->transform();
        const rl::Quat wanted =
            rl::Quat::euler(rotationXAxis, rotationYAxis + aim.rotation().eulerYaw(), rotationZAxis);
        rl::Transform& self = transform();
        // Covers a share of the remaining turn: 0.04 of it for a smoothed frame time of 0.02 s.
        // The clamp keeps a long frame from overshooting.
        self.setRotation(rl::nlerp(self.rotation(), wanted, rl::clamp01(2.0f * time.smoothDeltaTime)));
        // Uses the rotation just set, not the wanted one, so the camera keeps looking straight at
        // the point while it is still easing.
        self.setPosition(aim.position() + self.rotation() * rl::Vec3{0, 0, -distance});

        // At 0.02 s and smoothTime 2, 4% of the velocity goes each frame. Without the clamp a
        // frame over 0.5 s would reverse it.
        const float decay = rl::clamp01(time.deltaTime * smoothTime);
        velocityX *= 1.0f - decay;
        velocityY *= 1.0f - decay;
    }
    if (autoRotateOn) {
        // Added after the decay, so it moves the camera from the next frame. With speed 1 and
        // smoothTime 2 the yaw velocity settles near 0.5 degrees per frame.
        velocityX += autoRotateSpeed * autoRotateValue * time.deltaTime;
        // Done once, so a later leave_view isn't undone on the next frame while the turn goes on.
        if (!autoViewShown) {
            // The finish turned the circling on: show it.
            autoViewShown = true;
            showCamera(true);
        }
    }
    autoRotateValue = autoRotateReverse ? -1.0f : 1.0f;
}

void Orbit::setView(float yaw, float pitch, float dist) {
    rotationYAxis = yaw;
    rotationXAxis = pitch;
    distance = dist;
    showCamera(true);
}

void Orbit::side_view() {
    setView(-20.0f, 10.0f, 12.0f);
}

void Orbit::top_view() {
    setView(0.0f, 42.0f, 22.0f);
}

void Orbit::reset_view() {
    if (MenuManager::FreeMode) {
        setView(0.0f, 42.0f, 22.0f);
    } else {
        setView(0.0f, 0.0f, 15.0f);
    }
}

void Orbit::SaveRotationValues() {
    dummy_rotationYAxis = rotationYAxis;
    dummy_rotationXAxis = rotationXAxis;
}

// Before any save this restores zero yaw and pitch. The distance is not part of the saved pose.
void Orbit::SetRotationValues() {
    rotationYAxis = dummy_rotationYAxis;
    rotationXAxis = dummy_rotationXAxis;
}

void Orbit::leave_view() {
    showCamera(false);
}

void Orbit::showCamera(bool on) {
    if (rl::Camera* camera = GetComponent<rl::Camera>()) {
        camera->setEnabled(on);
    }
}

} // namespace game

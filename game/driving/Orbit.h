#pragma once

#include "rl/Component.h"
#include "rl/GameObject.h"
#include "rl/Math.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"

namespace game {

// The orbit camera: it circles a point on the bus (the object tagged "cam_point") at `distance`,
// following the bus's heading plus a yaw offset the player drags; drags only count while the level
// controller lets the camera orbit, so the store's showroom, which has no level controller, only turns
// by itself. Preset views set the pose at once for the distance and smoothly for the angles; the finish
// line switches on a slow automatic turn. A camera beside it is shown when a preset view is picked or
// the turn starts, and hidden again by `leave_view`.
class Orbit : public rl::Component {
public:
    static rl::LiveRef<Orbit> instance;

    rl::Ref<rl::GameObject> target;
    bool autoRotateOn = false;
    bool autoRotateReverse = false;
    float autoRotateSpeed = 1.0f;
    float autoRotateSpeedFast = 5.0f; // not used by the motion
    float distance = 1.5f;
    float currentHeight = 1.5f; // not used by the motion
    float xSpeed = 1.0f;
    float ySpeed = 1.0f;
    float yMinLimit = -20.0f;
    float yMaxLimit = 80.0f;
    float distanceMin = 1.0f; // not used by the motion
    float distanceMax = 3.0f; // not used by the motion
    float smoothTime = 2.0f;
    float autoTimer = 5.0f; // not used by the motion
    float rotationYAxis = 0.0f;
    float rotationYYAxis = 0.0f;
    float rotationXAxis = 0.0f;
    float rotationZAxis = 0.0f;
    float lerp_val = 0.0f; // not used by the motion

    void Start() override;
    void LateUpdate() override;

    void side_view();
    void top_view();
    void reset_view();
    void SaveRotationValues();
    void SetRotationValues();
    // Hides the camera beside the orbit again (back to the driving camera).
    void leave_view();

    static float ClampAngle(float angle, float min, float max);

    float velocityXValue() const { return velocityX; }
    float velocityYValue() const { return velocityY; }
    float autoRotateSign() const { return autoRotateValue; }

    static void describe(rl::ClassBuilder<Orbit>& c);

private:
    void setView(float yaw, float pitch, float dist);
    void showCamera(bool on);
    bool dragsAllowed() const;

    float autoRotateValue = 1.0f;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    float dummy_rotationYAxis = 0.0f;
    float dummy_rotationXAxis = 0.0f;
    rl::Quat lerpvale{0, 0, 0, 0}; // not used by the motion
    bool autoViewShown = false;
};

} // namespace game

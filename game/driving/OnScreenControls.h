#pragma once

#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"

namespace game {

// The driving screen's touch controls, as the settings pick them: the steering wheel dragged round
// with a finger or the mouse (springing back when let go), the left and right arrow buttons, or the
// device's tilt with a button that takes the way the device is held now as straight; the gas and
// brake pedals in every mode. They drive the bus through the same input axes as the keyboard
// ("Horizontal" steers, "Vertical" is gas above 0 and brake below), as a source of their own, so
// a game controller's stick still counts beside them. While they are on the screen the arrow keys
// steer rather than move the menus' focus.
class OnScreenControls : public rl::Component {
public:
    rl::Ref<rl::GameObject> wheelControls; // shown for the steering wheel
    rl::Ref<rl::GameObject> arrowControls; // shown for the arrow buttons
    rl::Ref<rl::GameObject> tiltControls;  // shown for tilt
    rl::Ref<rl::GameObject> wheel;
    rl::Ref<rl::GameObject> steerLeft, steerRight;
    rl::Ref<rl::GameObject> gas, brake;
    float maxWheelAngle = 270.0f;    // degrees the wheel turns for full lock
    float wheelReturnSpeed = 540.0f; // degrees a second it springs back
    float tiltRange = 0.45f;         // sideways tilt, in units of gravity, for full lock

    // Read-outs: the wheel's turn in degrees (right positive) and the axes' values sent this frame.
    float wheelAngle = 0.0f;
    float steer = 0.0f;
    float pedal = 0.0f;

    // Tilt: the device's sideways tilt now counts as straight ahead.
    void Calibrate();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void describe(rl::ClassBuilder<OnScreenControls>& c);

private:
    void showFor(int mode);
    float wheelSteer(float dt);
    void send(float horizontal, float vertical);

    int shownMode_ = -1;
    bool wheelHeld_ = false;
    float lastPointerAngle_ = 0.0f;
    // The wheel's last turn and the rotation it gave the wheel: the same turn again over that same
    // rotation would change nothing.
    bool wheelTurned_ = false;
    float wheelTurn_ = 0.0f;
    rl::Quat wheelRotation_{};
    float tiltZero_ = 0.0f;
    float arrowSteer_ = 0.0f;
};

} // namespace game

/*
 * Walks a figure about with a first-person view. Start locks the cursor and looks up the
 * controller and camera that later frames use. Each Update looks before it walks, so the movement
 * already follows the new heading. Sideways mouse motion turns the whole body but vertical motion
 * tilts only the camera, which keeps the walking direction level with the body.
 */
#include "driving/CharacterControl.h"

#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"

#include <algorithm>

namespace game {

namespace {
constexpr float kPitchLimit = 70.0f;
constexpr float kRunFactor = 1.6f;
} // namespace

void CharacterControl::describe(rl::ClassBuilder<CharacterControl>& c) {
    c.field("speed", &CharacterControl::speed)
        .field("sensitivity", &CharacterControl::sensitivity)
        .field("xRotation", &CharacterControl::xRotation);
}

void CharacterControl::Start() {
    world().facilities().cursor.lockState = rl::CursorLockMode::Locked;
    charController = GetComponent<rl::CharacterController>();
    cam = gameObject()->find("Camera");
}

void CharacterControl::Update() {
    look();
    walk();
}

void CharacterControl::look() {
    const rl::Input& input = world().facilities().input;
    const float dt = world().time().deltaTime;
    const float lookX = input.GetAxisRaw("Mouse X") * sensitivity * dt;
    const float lookY = input.GetAxisRaw("Mouse Y") * sensitivity * dt;
    // The accumulated input is kept whole; only the view stops at the limit.
    xRotation -= lookY;
    if (rl::GameObject* camera = cam.get()) {
        // With xRotation at 90 the view stays at 70, and the mouse has to take back 20 degrees
        // before it moves again.
        camera->transform().setLocalEulerAngles({std::clamp(xRotation, -kPitchLimit, kPitchLimit), 0, 0});
    }
    rl::Transform& body = transform();
    body.setLocalRotation(body.localRotation() * rl::Quat::angleAxis(lookX, rl::Vec3::up()));
}

void CharacterControl::walk() {
    const rl::Input& input = world().facilities().input;
    const rl::Transform& body = transform();
    rl::Vec3 move = body.right() * input.GetAxis("Horizontal") + body.forward() * input.GetAxis("Vertical");
    // Only over-long input is shortened: forward plus sideways (length about 1.41) goes no faster
    // than straight ahead, while a half-pushed stick keeps its half pace.
    if (move.sqrLength() > 1.0f) {
        move = move.normalized();
    }
    const float pace = input.GetKey(rl::KeyCode::LeftShift) ? speed * kRunFactor : speed;
    if (rl::CharacterController* mover = charController.get()) {
        mover->SimpleMove(move * pace);
    }
}

} // namespace game

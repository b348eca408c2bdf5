#pragma once

#include "rl/Component.h"
#include "rl/GameObject.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/physics/CharacterController.h"

namespace game {

// A first-person walker: the move axes walk the body (faster with the left Shift key held), the look
// axes turn it and tilt its child "Camera" up and down, within 70 degrees either way.
class CharacterControl : public rl::Component {
public:
    float speed = 10.0f;
    float sensitivity = 100.0f;

    void Start() override;
    void Update() override;

    float pitchInput() const { return xRotation; }

    static void describe(rl::ClassBuilder<CharacterControl>& c);

private:
    void look();
    void walk();

    float xRotation = 0.0f;
    rl::Ref<rl::GameObject> cam;
    rl::Ref<rl::CharacterController> charController;
};

} // namespace game

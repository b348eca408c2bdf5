#pragma once

#include "rl/GameObject.h"
#include "rl/physics/Collider.h"

namespace game {

// Route points and rule checks react only to the bus: a collider on an object tagged "Player". A
// wheel, a passenger or a car of the traffic that drives through them changes nothing.
inline bool isPlayer(const rl::Collider& other) {
    const rl::GameObject* object = other.gameObject();
    return object && object->tag() == "Player";
}

} // namespace game

/*
 * Scales the velocity by each frame's game time: 10 units per second over 0.02 seconds gives 0.2
 * units.
 */
#include "driving/Movement.h"

#include "rl/Transform.h"
#include "rl/World.h"

namespace game {

void Movement::describe(rl::ClassBuilder<Movement>& c) {
    c.field("movementVector", &Movement::movementVector);
}

void Movement::Update() {
    transform().translate(movementVector * world().time().deltaTime);
}

} // namespace game

/*
 * Turns its object a little each frame, scaled by deltaTime so the frame rate doesn't change the
 * speed.
 */
#include "driving/moveObstacle.h"

#include "rl/Transform.h"
#include "rl/World.h"

namespace game {

void moveObstacle::describe(rl::ClassBuilder<moveObstacle>& c) {
    c.field("speed", &moveObstacle::speed);
}

void moveObstacle::Update() {
    transform().rotate({0, speed * world().time().deltaTime, 0});
}

} // namespace game

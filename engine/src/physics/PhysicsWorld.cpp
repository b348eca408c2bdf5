/*
 * Fetches the PhysicsWorld held as a service by a World.
 */
#include "rl/physics/PhysicsWorld.h"

#include "rl/World.h"

namespace rl {

PhysicsWorld* PhysicsWorld::of(const World& world) {
    return world.service<PhysicsWorld>();
}

} // namespace rl

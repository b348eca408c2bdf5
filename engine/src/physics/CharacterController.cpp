/*
 * Moves a character horizontally at a given velocity and keeps it on the ground with a downward
 * ray, or lets it fall. Fall speed carries over between calls and is negative downwards.
 */
#include "rl/physics/CharacterController.h"

#include "rl/Reflection.h"
#include "rl/Transform.h"
#include "rl/World.h"
#include "rl/physics/PhysicsWorld.h"

namespace rl {

void CharacterController::describe(ClassBuilder<CharacterController>& c) {
    c.field("stepOffset", &CharacterController::stepOffset)
        .field("snapDistance", &CharacterController::snapDistance)
        .field("groundLayers", &CharacterController::groundLayers);
}

// Ignores velocity.y; height comes from the ground hit or the accumulated fall. Returns whether
// ground was found.
bool CharacterController::SimpleMove(const Vec3& velocity) {
    const float dt = world().time().deltaTime;
    Transform& self = transform();
    Vec3 position = self.position() + Vec3{velocity.x, 0, velocity.z} * dt;
    PhysicsWorld* physics = PhysicsWorld::of(world());
    const float gravity = physics ? physics->gravity().y : -9.81f;
    const LayerMask mask = groundLayers == -1 ? LayerMask::defaultRaycastLayers()
                                              : LayerMask(static_cast<std::uint32_t>(groundLayers));
    grounded_ = false;
    if (physics) {
        const Vec3 from = position + Vec3{0, stepOffset, 0};
        const float fall = fallSpeed_ < 0 ? -fallSpeed_ * dt : 0.0f;
        // The ray starts stepOffset above the feet, so it finds ledges up to that height. With
        // stepOffset 0.3, snapDistance 0.1, fallSpeed_ -5 and dt 0.02 its length is 0.5, reaching
        // 0.2 below the feet.
        if (auto hit = physics->raycast(from, {0, -1, 0}, stepOffset + snapDistance + fall, mask,
                                        TriggerQuery::Ignore)) {
            position.y = hit->point.y;
            fallSpeed_ = 0.0f;
            grounded_ = true;
        }
    }
    if (!grounded_) {
        fallSpeed_ += gravity * dt;
        position.y += fallSpeed_ * dt;
    }
    // Must precede setPosition, as it needs the old position; a zero dt gives zero velocity.
    velocity_ = dt > 0 ? (position - self.position()) / dt : Vec3{};
    self.setPosition(position);
    return grounded_;
}

} // namespace rl

#pragma once

#include "rl/Math.h"
#include "rl/physics/LayerMask.h"
#include "rl/physics/RaycastHit.h"

#include <limits>
#include <optional>

namespace rl {

class Collider;
class Rigidbody;
class World;

enum class TriggerQuery { Collide, Ignore };

// The physics of a world, as the engine and the game see it. A backend provides it to its world
// (World::provide<PhysicsWorld>), steps it at the world's fixed step and delivers contacts to
// components. Queries see the world as the last step left it, with colliders added and removed since
// (an object moved by the game since the last step is found where it was).
class PhysicsWorld {
public:
    virtual ~PhysicsWorld() = default;

    // The physics of this world, or null when it has none.
    static PhysicsWorld* of(const World& world);

    static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

    // The nearest collider on a layer of `mask` that a ray from `origin` along `direction` meets within
    // `maxDistance` metres (unlimited: the ray goes on for ever). A ray starting inside a collider does
    // not hit that collider.
    virtual std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = kUnlimited,
                                              LayerMask mask = LayerMask::defaultRaycastLayers(),
                                              TriggerQuery triggers = TriggerQuery::Collide) = 0;

    virtual Vec3 gravity() const = 0;
    virtual void setGravity(const Vec3& gravity) = 0;

    LayerCollisionMatrix& layerCollisions() { return layers_; }
    const LayerCollisionMatrix& layerCollisions() const { return layers_; }

    // Called by the components as they come and go (enabled on an active object, or not any more).
    virtual void colliderEnabled(Collider& collider) = 0;
    virtual void colliderDisabled(Collider& collider) = 0;
    virtual void rigidbodyEnabled(Rigidbody& body) = 0;
    virtual void rigidbodyDisabled(Rigidbody& body) = 0;
    // A collider's fields changed while it is on (Collider::changed).
    virtual void colliderChanged(Collider& collider) = 0;

private:
    LayerCollisionMatrix layers_;
};

} // namespace rl

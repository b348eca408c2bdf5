#pragma once

#include "rl/World.h"
#include "rl/physics/PhysicsWorld.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace backends {

// The world's physics on Bullet. It provides itself as the world's rl::PhysicsWorld and adds itself
// as a system; it must be destroyed before its world.
//
// Each fixed step (after the components' FixedUpdate): bring Bullet up to date with the scene
// (bodies and colliders that came or went, moved objects, changed fields), apply the game's
// velocities and forces and the drag, step Bullet once by the step, write the moving bodies back to
// their transforms, then deliver contacts: trigger enter / stay / exit and collision enter, one per
// pair of colliders, in a fixed order.
class BulletPhysics final : public rl::WorldSystem, public rl::PhysicsWorld {
public:
    explicit BulletPhysics(rl::World& world);
    ~BulletPhysics() override;
    BulletPhysics(const BulletPhysics&) = delete;
    BulletPhysics& operator=(const BulletPhysics&) = delete;

    // rl::WorldSystem
    void fixedStep(rl::World& world, float dt) override;

    // rl::PhysicsWorld
    std::optional<rl::RaycastHit> raycast(const rl::Vec3& origin, const rl::Vec3& direction,
                                          float maxDistance = kUnlimited,
                                          rl::LayerMask mask = rl::LayerMask::defaultRaycastLayers(),
                                          rl::TriggerQuery triggers = rl::TriggerQuery::Collide) override;
    rl::Vec3 gravity() const override;
    void setGravity(const rl::Vec3& gravity) override;
    void colliderEnabled(rl::Collider& collider) override;
    void colliderDisabled(rl::Collider& collider) override;
    void rigidbodyEnabled(rl::Rigidbody& body) override;
    void rigidbodyDisabled(rl::Rigidbody& body) override;
    void colliderChanged(rl::Collider& collider) override;

    // Brings Bullet up to date with the scene now (each step and each query does it first).
    void sync();

    // The bus's wheels cast their rays, and the bus's box finds what it overlaps as it moves, among the
    // static colliders near the bus (the default), or, when this is on, through Bullet's whole
    // broadphase, and the bus's vehicle update and the step are then Bullet's own functions: the same
    // results to the bit either way, the second slower. For comparing the two.
    void setThroughWholeBroadphase(bool on);

    std::size_t bodyCount() const;
    std::uint64_t stepCount() const;

    // The Bullet side, for the vehicle controller in this library.
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    rl::World& world_;
    std::unique_ptr<Impl> impl_;
};

} // namespace backends

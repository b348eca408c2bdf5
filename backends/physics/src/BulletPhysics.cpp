/*
 * Connects the engine's world to a Bullet simulation: the facade registers itself as physics
 * service and system, and passes component events, steps and raycasts to its Impl, which holds the
 * simulation state. Construction wires Bullet up first, then announces the service, then takes in
 * components that are already live. Teardown runs the other way: the service is withdrawn before
 * Impl lets go of the vehicles and then the bodies.
 */
#include "backends/physics/BulletPhysics.h"

#include "PhysicsImpl.h"
#include "StaticColumns.h"
#include "backends/physics/BusVehicle.h"
#include "rl/GameObject.h"
#include "rl/physics/Collider.h"
#include "rl/physics/Rigidbody.h"

namespace backends {

BulletPhysics::Impl::Impl(rl::World& w, rl::PhysicsWorld& f)
    : world(w), facade(f), columns(std::make_unique<StaticColumns>()) {
    broadphase.setPhysics(*this);
    filter.layers = &facade.layerCollisions();
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    dynamics.setGravity(toBt(gravity));
    // Static colliders are moved by us when their objects move; nobody else needs their boxes redone.
    dynamics.setForceUpdateAllAabbs(false);
    layersVersion = facade.layerCollisions().version();
}

BulletPhysics::Impl::~Impl() {
    // Vehicles go first, while the dynamics world and the bodies still exist: one that is on a
    // chassis leaves it, and each one is then told that the physics is gone.
    for (auto& v : vehicles) {
        if (v.on) {
            v.vehicle->chassisGone(dynamics);
            v.on = nullptr;
        }
        v.vehicle->physicsGone();
    }
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
        removeFromWorld(**it);
    }
}

namespace {
// Each component is asked for its own state, and an inactive parent doesn't stop the walk; a
// parent's components come before its children's.
void collectLive(rl::GameObject& object, std::vector<rl::Component*>& out) {
    for (const auto& c : object.components()) {
        if (c->isActiveAndEnabled()) {
            out.push_back(c.get());
        }
    }
    for (rl::GameObject* child : object.children()) {
        collectLive(*child, out);
    }
}
} // namespace

BulletPhysics::BulletPhysics(rl::World& world) : world_(world), impl_(std::make_unique<Impl>(world, *this)) {
    world_.provide<rl::PhysicsWorld>(this);
    world_.addSystem(this);
    // Whatever is live already joins now, in scene order.
    std::vector<rl::Component*> live;
    // The list is complete before anything joins, so joining can't disturb the walk through the
    // tree.
    for (rl::GameObject* root : world_.allRoots()) {
        collectLive(*root, live);
    }
    for (rl::Component* c : live) {
        if (auto* body = dynamic_cast<rl::Rigidbody*>(c)) {
            impl_->addRigidbody(*body);
        } else if (auto* collider = dynamic_cast<rl::Collider*>(c)) {
            impl_->addCollider(*collider);
        } else if (auto* bus = dynamic_cast<BusVehicle*>(c)) {
            bus->joinPhysics();
        }
    }
}

BulletPhysics::~BulletPhysics() {
    // Another physics world may have taken over the service since; that one must stay registered.
    if (world_.service<rl::PhysicsWorld>() == this) {
        world_.provide<rl::PhysicsWorld>(nullptr);
    }
    world_.removeSystem(this);
}

void BulletPhysics::fixedStep(rl::World&, float dt) {
    // Zero, negative and NaN steps all fail this test and are skipped.
    if (dt > 0.0f) {
        impl_->step(dt);
    }
}

std::optional<rl::RaycastHit> BulletPhysics::raycast(const rl::Vec3& origin, const rl::Vec3& direction,
                                                     float maxDistance, rl::LayerMask mask,
                                                     rl::TriggerQuery triggers) {
    return impl_->raycast(origin, direction, maxDistance, mask, triggers);
}

rl::Vec3 BulletPhysics::gravity() const {
    return impl_->gravity;
}

void BulletPhysics::setGravity(const rl::Vec3& gravity) {
    // A NaN or infinite component leaves the old gravity in force.
    if (!finite(gravity)) {
        return;
    }
    impl_->gravity = gravity;
    impl_->dynamics.setGravity(toBt(gravity));
    // Must follow the world-wide call, so that the choice per body has the last word: bodies with
    // gravity off and kinematic ones get zero.
    for (auto& b : impl_->bodies) {
        if (b->kind == BodyKind::Body && b->body && b->applied) {
            b->body->setGravity(b->gravity && !b->kinematic ? toBt(gravity) : btVector3(0, 0, 0));
        }
    }
}

void BulletPhysics::colliderEnabled(rl::Collider& collider) {
    impl_->addCollider(collider);
}
void BulletPhysics::colliderDisabled(rl::Collider& collider) {
    impl_->removeCollider(collider);
}
void BulletPhysics::rigidbodyEnabled(rl::Rigidbody& body) {
    impl_->addRigidbody(body);
}
void BulletPhysics::rigidbodyDisabled(rl::Rigidbody& body) {
    impl_->removeRigidbody(body);
}
void BulletPhysics::colliderChanged(rl::Collider& collider) {
    impl_->colliderChanged(collider);
}

void BulletPhysics::sync() {
    impl_->sync();
}

void BulletPhysics::setThroughWholeBroadphase(bool on) {
    impl_->throughWholeBroadphase = on;
    impl_->dynamics.bulletsOwn = on;
}

std::size_t BulletPhysics::bodyCount() const {
    return impl_->bodies.size();
}
std::uint64_t BulletPhysics::stepCount() const {
    return impl_->steps;
}

} // namespace backends

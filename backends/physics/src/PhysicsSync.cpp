// Bringing Bullet up to date with the scene before a step, and the scene with Bullet after it.
#include "PhysicsImpl.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace backends {

namespace {
constexpr float kFriction = 0.6f;
constexpr float kMinMass = 0.001f;

// Equal, with NaN equal to NaN, so that a bad field is warned about once and not re-applied every step.
bool same(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

std::unique_ptr<btRigidBody> makeBody(btCollisionShape* shape, float mass, const btVector3& inertia) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_friction = kFriction;
    info.m_restitution = 0.0f;
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    return std::make_unique<btRigidBody>(info);
}

void warnOnce(bool& warned, const std::string& text) {
    if (!warned) {
        warned = true;
        rl::logWarning(text);
    }
}

std::string pathOf(const rl::GameObject* object) {
    return object ? object->path() : std::string("?");
}
} // namespace

void BulletPhysics::Impl::sync() {
    if (facade.layerCollisions().version() != layersVersion) {
        layersVersion = facade.layerCollisions().version();
        refilterAll();
    }
    // Static and trigger colliders are looked at only when due: new, or their objects (watched) moved,
    // or they said their fields changed. Untouched, they are as Bullet has them, so a city costs nothing
    // a step. Bodies with a Rigidbody are looked at every step.
    takeChanges();
    // A collider that changed place in the tree or became a trigger is placed anew, which can move
    // others; a few rounds settle every case the game makes. The list of bodies to look at is kept
    // from step to step (it and dueSingles trade buffers), so a step allocates nothing for it.
    std::vector<BodyRecord*> local;
    std::vector<BodyRecord*>& work = syncing ? local : syncWork;
    const bool outer = !syncing;
    syncing = true;
    for (int round = 0; round < 4; ++round) {
        if (placementDirty) {
            const bool all = replaceAll;
            placementDirty = false;
            replaceAll = false;
            for (auto& c : colliders) {
                if (all || !c->placed) {
                    place(*c);
                }
            }
        }
        // In creation order, as Bullet was always given them.
        work.clear();
        std::swap(work, dueSingles);
        for (BodyRecord* b : work) {
            b->due = false;
        }
        const auto bySeq = [](const BodyRecord* l, const BodyRecord* r) { return l->seq < r->seq; };
        std::sort(work.begin(), work.end(), bySeq);
        const std::size_t singles = work.size();
        work.insert(work.end(), movers.begin(), movers.end());
        std::inplace_merge(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(singles), work.end(),
                           bySeq);
        for (BodyRecord* body : work) {
            if (body->kind == BodyKind::Body) {
                updateBody(*body);
            } else {
                updateSingle(*body);
            }
        }
        if (!placementDirty) {
            break;
        }
    }
    work.clear();
    if (outer) {
        syncing = false;
    }
    attachVehicles();
}

void BulletPhysics::Impl::updateSingle(BodyRecord& b) {
    ColliderRecord* record = b.single;
    if (!record) {
        return;
    }
    const rl::Collider& collider = *record->collider;
    const rl::GameObject& object = *collider.gameObject();
    const ChainCheck chain = checkChain(object, record->chain, record->locals);
    if (chain == ChainCheck::Changed || collider.isTrigger != (b.kind == BodyKind::Trigger)) {
        record->placed = false;
        placementDirty = true;
        return;
    }
    if (chain == ChainCheck::Same && b.body && !b.rebuild && b.pushedValid && b.inWorld &&
        rl::clampLayer(object.layer()) == b.layer && shapeKeyOf(collider, record->key.scale) == record->key) {
        return; // the usual case for the buildings of a level: nothing to do
    }
    const WorldPose pose = worldPose(object);
    if (!finite(pose.position) || !finite(pose.rotation) || !finite(pose.scale)) {
        warnOnce(b.warned,
                 "collider of '" + pathOf(&object) + "' has no finite place in the world; left where it was");
        return;
    }
    const ShapeKey key = shapeKeyOf(collider, pose.scale);
    bool readd = false;
    if (!b.body || b.rebuild || !(key == record->key)) {
        std::unique_ptr<btCollisionShape> shape = makeShape(key);
        if (!b.body) {
            b.body = makeBody(shape.get(), 0.0f, btVector3(0, 0, 0));
            if (b.kind == BodyKind::Trigger) {
                b.body->setCollisionFlags(b.body->getCollisionFlags() |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
            }
        } else {
            removeFromWorld(b);
            b.body->setCollisionShape(shape.get());
        }
        b.shape = std::move(shape);
        record->key = key;
        b.rebuild = false;
        b.pushedValid = false;
        readd = true;
    }
    const int layer = rl::clampLayer(object.layer());
    if (layer != b.layer) {
        b.layer = layer;
        removeFromWorld(b);
        readd = true;
    }
    if (!b.pushedValid || !(pose == b.pushed)) {
        const btTransform t =
            toBt(pose.position + pose.rotation * rl::scale(pose.scale, key.center), pose.rotation);
        b.body->setWorldTransform(t);
        b.body->setInterpolationWorldTransform(t);
        b.pushed = pose;
        b.pushedValid = true;
        if (b.inWorld) {
            dynamics.updateSingleAabb(b.body.get());
            ++staticsVersion;
        }
    }
    recordLocals(record->chain, record->locals);
    if (readd || !b.inWorld) {
        addToWorld(b);
    }
}

void BulletPhysics::Impl::updateBody(BodyRecord& b) {
    rl::Rigidbody& rigidbody = *b.rigidbody;
    const rl::GameObject& object = *b.object;
    for (ColliderRecord* part : b.parts) {
        const rl::Collider& collider = *part->collider;
        if (!sameChain(*collider.gameObject(), part->chain) || collider.isTrigger) {
            part->placed = false;
            placementDirty = true;
            continue;
        }
        const WorldPose rel = poseUnder(*collider.gameObject(), object);
        ShapeKey key = shapeKeyOf(collider, rel.scale);
        key.offset = rel.position + rel.rotation * rl::scale(rel.scale, key.center);
        key.turn = rel.rotation;
        if (!(key == part->key)) {
            part->key = key;
            b.rebuild = true;
        }
    }
    const rl::Vec3 com = finite(rigidbody.centerOfMass) ? rigidbody.centerOfMass : rl::Vec3{};
    if (!(com == b.centerOfMass)) {
        b.centerOfMass = com;
        b.rebuild = true;
    }
    if (!b.body || b.rebuild) {
        rebuildBody(b);
    }
    const bool kinematicChanged = !b.applied || rigidbody.isKinematic != b.kinematic;
    if (kinematicChanged || !same(rigidbody.mass, b.mass) || rigidbody.useGravity != b.gravity ||
        rigidbody.constraints != b.constraints) {
        applyFields(b, kinematicChanged);
    }
    const int layer = rl::clampLayer(object.layer());
    if (layer != b.layer) {
        b.layer = layer;
        removeFromWorld(b);
    }
    if (b.kinematic) {
        const WorldPose pose = worldPose(object);
        if (!b.pushedValid || !(pose.position == b.pushed.position && pose.rotation == b.pushed.rotation)) {
            teleport(b, pose);
            b.pushed = pose;
            b.pushedValid = true;
        }
    } else {
        const rl::Transform& t = object.transform();
        if (!b.written || !(t.localPosition() == b.writtenPosition) ||
            !(t.localRotation() == b.writtenRotation) || object.parent() != b.writtenParent) {
            teleport(b, worldPose(object));
            b.writtenPosition = t.localPosition();
            b.writtenRotation = t.localRotation();
            b.writtenParent = object.parent();
            b.written = true;
        }
    }
    if (!b.inWorld) {
        addToWorld(b);
    }
}

void BulletPhysics::Impl::teleport(BodyRecord& b, const WorldPose& pose) {
    if (!finite(pose.position) || !finite(pose.rotation)) {
        warnOnce(b.warned,
                 "body of '" + pathOf(b.object) + "' has no finite place in the world; left where it was");
        return;
    }
    const btTransform t = toBt(pose.position + pose.rotation * b.centerOfMass, pose.rotation);
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.body->activate(true);
    if (b.inWorld) {
        dynamics.updateSingleAabb(b.body.get());
    }
}

void BulletPhysics::Impl::rebuildBody(BodyRecord& b) {
    detachVehicles(b); // the chassis frame may move; the vehicle comes back at the end of the sync
    removeFromWorld(b);
    std::vector<std::unique_ptr<btCollisionShape>> parts;
    std::unique_ptr<btCollisionShape> shape;
    if (b.parts.empty()) {
        shape = std::make_unique<btEmptyShape>();
        b.empty = true;
    } else {
        auto compound = std::make_unique<btCompoundShape>(b.parts.size() > 8);
        for (std::size_t i = 0; i < b.parts.size(); ++i) {
            ColliderRecord& part = *b.parts[i];
            parts.push_back(makeShape(part.key));
            compound->addChildShape(toBt(part.key.offset - b.centerOfMass, part.key.turn),
                                    parts.back().get());
            part.childIndex = static_cast<int>(i);
        }
        shape = std::move(compound);
        b.empty = false;
    }
    if (!b.body) {
        b.body = makeBody(shape.get(), 1.0f, btVector3(1, 1, 1));
    } else {
        b.body->setCollisionShape(shape.get());
    }
    b.shape = std::move(shape);
    b.partShapes = std::move(parts);
    // Place the new frame where the object stands.
    b.written = false;
    b.pushedValid = false;
    b.applied = false;
    b.rebuild = false;
}

void BulletPhysics::Impl::applyFields(BodyRecord& b, bool kinematicChanged) {
    rl::Rigidbody& rigidbody = *b.rigidbody;
    btRigidBody& body = *b.body;
    b.mass = rigidbody.mass;
    b.kinematic = rigidbody.isKinematic;
    b.gravity = rigidbody.useGravity;
    b.constraints = rigidbody.constraints;
    b.applied = true;

    float mass = rigidbody.mass;
    if (!std::isfinite(mass) || mass <= 0.0f) {
        warnOnce(b.warned, "Rigidbody of '" + pathOf(b.object) + "' has mass " + std::to_string(mass) +
                               "; it weighs " + std::to_string(kMinMass) + " kg instead");
        mass = kMinMass;
    }
    btVector3 inertia(0, 0, 0);
    if (!b.kinematic) {
        if (b.empty) {
            inertia = btVector3(mass, mass, mass) * 0.4f;
        } else {
            b.shape->calculateLocalInertia(mass, inertia);
        }
    }
    body.setMassProps(b.kinematic ? 0.0f : mass, inertia);
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT;
    }
    body.setCollisionFlags(flags);
    body.updateInertiaTensor();
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(b.gravity && !b.kinematic ? toBt(gravity) : btVector3(0, 0, 0));
    const int c = b.constraints;
    body.setLinearFactor(btVector3((c & rl::kFreezePositionX) ? 0.0f : 1.0f,
                                   (c & rl::kFreezePositionY) ? 0.0f : 1.0f,
                                   (c & rl::kFreezePositionZ) ? 0.0f : 1.0f));
    body.setAngularFactor(btVector3((c & rl::kFreezeRotationX) ? 0.0f : 1.0f,
                                    (c & rl::kFreezeRotationY) ? 0.0f : 1.0f,
                                    (c & rl::kFreezeRotationZ) ? 0.0f : 1.0f));
    body.setDamping(0.0f, 0.0f); // drag is ours, see applyDrag
    if (kinematicChanged) {
        // Made kinematic, the body stops where it is; released, it starts from rest.
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setInterpolationWorldTransform(body.getWorldTransform());
        rigidbody.setSimulatedVelocity({}, {});
        b.pushedValid = false;
        b.written = false;
    }
    body.forceActivationState(b.kinematic || b.neverSleeps ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body.activate(true);
}

void BulletPhysics::Impl::applyRequests(BodyRecord& b, float dt) {
    rl::Rigidbody& rigidbody = *b.rigidbody;
    if (!rigidbody.hasRequests() || !b.body) {
        return;
    }
    rl::Rigidbody::Requests r = rigidbody.takeRequests();
    btRigidBody& body = *b.body;
    if (r.movePosition || r.moveRotation) {
        const WorldPose now = worldPose(*b.object);
        WorldPose target = now;
        if (r.movePosition && finite(*r.movePosition)) {
            target.position = *r.movePosition;
        }
        if (r.moveRotation && finite(*r.moveRotation)) {
            target.rotation = *r.moveRotation;
        }
        if (b.kinematic) {
            // Only the target: Bullet works out the velocity that sweeps the body there and pushes.
            body.setWorldTransform(toBt(target.position + target.rotation * b.centerOfMass, target.rotation));
            b.movedKinematically = true;
        } else {
            teleport(b, target);
        }
    }
    if (b.kinematic) {
        return; // forces and velocities don't move a kinematic body
    }
    auto ok = [&](const rl::Vec3& v) {
        if (finite(v)) {
            return true;
        }
        warnOnce(b.warned, "Rigidbody of '" + pathOf(b.object) +
                               "' was given a velocity or force that is not finite; ignored");
        return false;
    };
    if (r.velocity && ok(*r.velocity)) {
        body.setLinearVelocity(toBt(*r.velocity));
    }
    if (r.angularVelocity && ok(*r.angularVelocity)) {
        body.setAngularVelocity(toBt(*r.angularVelocity));
    }
    const float m = 1.0f / std::max(body.getInvMass(), 1e-12f);
    if (ok(r.force) && ok(r.acceleration)) {
        body.applyCentralForce(toBt(r.force + r.acceleration * m));
    }
    if (ok(r.impulse) && ok(r.velocityChange)) {
        body.applyCentralImpulse(toBt(r.impulse + r.velocityChange * m));
    }
    if (ok(r.torque)) {
        body.applyTorque(toBt(r.torque));
    }
    if (ok(r.angularImpulse)) {
        body.applyTorqueImpulse(toBt(r.angularImpulse));
    }
    if (ok(r.angularVelocityChange) && ok(r.angularAcceleration)) {
        body.setAngularVelocity(body.getAngularVelocity() +
                                toBt(r.angularVelocityChange + r.angularAcceleration * dt) *
                                    body.getAngularFactor());
    }
    body.activate(true);
}

// Drag as a driver feels it: each step the velocity is divided by (1 + drag * dt). At the 1/50 s step,
// drag 50 halves the speed every step (a bus at 10 m/s is below 0.01 m/s after 0.2 s) and drag 0.01
// takes 0.02% per step (about 1% per second). Bullet's own damping is switched off.
void BulletPhysics::Impl::applyDrag(BodyRecord& b, float dt) {
    if (!b.body || !b.isDynamic()) {
        return;
    }
    const rl::Rigidbody& rigidbody = *b.rigidbody;
    const float drag = std::isfinite(rigidbody.drag) ? std::max(rigidbody.drag, 0.0f) : 0.0f;
    const float angularDrag =
        std::isfinite(rigidbody.angularDrag) ? std::max(rigidbody.angularDrag, 0.0f) : 0.0f;
    if (drag > 0.0f) {
        b.body->setLinearVelocity(b.body->getLinearVelocity() / (1.0f + drag * dt));
    }
    if (angularDrag > 0.0f) {
        b.body->setAngularVelocity(b.body->getAngularVelocity() / (1.0f + angularDrag * dt));
    }
}

void BulletPhysics::Impl::addToWorld(BodyRecord& b) {
    if (b.inWorld || !b.body) {
        return;
    }
    btRigidBody* body = b.body.get();
    body->setUserIndex(BodyRecord::kTag);
    body->setUserPointer(&b);
    if (b.kind == BodyKind::Body) {
        // Bullet keeps bodies added as static or kinematic out of its list of moving bodies; ours may
        // switch later, so each is added as a moving body and given its flags back.
        const int flags = body->getCollisionFlags();
        body->setCollisionFlags(
            flags & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
        dynamics.addRigidBody(body, 1, -1);
        body->setCollisionFlags(flags);
    } else {
        // A static or trigger collider goes into the broadphase only, where contacts and rays find it,
        // and not into Bullet's list of collision objects, which Bullet walks several times a step
        // (boxes, islands, kinematic states): a city of a thousand of them would cost that much every
        // step for bodies that never move by themselves. It sleeps, as Bullet puts a static body.
        body->setActivationState(ISLAND_SLEEPING);
        btVector3 low;
        btVector3 high;
        body->getCollisionShape()->getAabb(body->getWorldTransform(), low, high);
        body->setBroadphaseHandle(broadphase.createProxy(low, high, body->getCollisionShape()->getShapeType(),
                                                         body, 1, -1, &dispatcher));
        ++staticsVersion;
    }
    b.inWorld = true;
}

void BulletPhysics::Impl::removeFromWorld(BodyRecord& b) {
    if (!b.inWorld || !b.body) {
        return;
    }
    if (b.kind == BodyKind::Body) {
        dynamics.removeRigidBody(b.body.get());
    } else if (btBroadphaseProxy* proxy = b.body->getBroadphaseHandle()) {
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
        broadphase.destroyProxy(proxy, &dispatcher);
        b.body->setBroadphaseHandle(nullptr);
        ++staticsVersion;
    }
    b.inWorld = false;
}

void BulletPhysics::Impl::refilterAll() {
    // Bullet keeps the pairs it has; taking every body out and putting it back makes it look again.
    for (auto& b : bodies) {
        removeFromWorld(*b);
    }
    for (auto& b : bodies) {
        addToWorld(*b);
    }
}

void BulletPhysics::Impl::writeBack() {
    for (BodyRecord* mover : movers) {
        BodyRecord& b = *mover;
        if (!b.body || !b.inWorld) {
            continue;
        }
        rl::Rigidbody& rigidbody = *b.rigidbody;
        const btRigidBody& body = *b.body;
        rigidbody.setSimulatedVelocity(toRl(body.getLinearVelocity()), toRl(body.getAngularVelocity()));
        if (b.kinematic && !b.movedKinematically) {
            continue;
        }
        const btTransform& t = body.getWorldTransform();
        const rl::Quat rotation = toRl(t.getRotation()).normalized();
        const rl::Vec3 position = toRl(t.getOrigin()) - rotation * b.centerOfMass;
        rl::Transform& transform = b.object->transform();
        transform.setPosition(position);
        transform.setRotation(rotation);
        if (b.kinematic) {
            b.movedKinematically = false;
            b.pushed = worldPose(*b.object);
            b.pushedValid = true;
        } else {
            b.writtenPosition = transform.localPosition();
            b.writtenRotation = transform.localRotation();
            b.writtenParent = b.object->parent();
            b.written = true;
        }
    }
}

void BulletPhysics::Impl::step(float dt) {
    sync();
    for (BodyRecord* b : movers) {
        if (!b->body) {
            continue;
        }
        applyRequests(*b, dt);
        applyDrag(*b, dt);
        b->preStepVelocity = toRl(b->body->getLinearVelocity());
    }
    for (auto& v : vehicles) {
        if (v.on) {
            v.vehicle->beforeStep(dt);
        }
    }
    dynamics.stepSimulation(dt, 0, dt);
    ++steps;
    writeBack();
    for (auto& v : vehicles) {
        if (v.on) {
            v.vehicle->afterStep();
        }
    }
    collectAndDeliverContacts();
}

} // namespace backends

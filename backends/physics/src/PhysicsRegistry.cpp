// Which colliders and bodies the physics knows, and which Bullet body each collider lives in.
#include "PhysicsImpl.h"
#include "rl/GameObject.h"
#include "rl/physics/Rigidbody.h"

#include <algorithm>

namespace backends {

// Registers the collider only; it gets no body here. Setting placementDirty leaves that to the
// next sync, which raycast also runs first when the flag is set. A second add of the same instance
// id does nothing, so the collider keeps its first order number.
void BulletPhysics::Impl::addCollider(rl::Collider& collider) {
    if (colliderById.count(collider.instanceId()) != 0) {
        return;
    }
    auto record = std::make_unique<ColliderRecord>();
    record->collider = &collider;
    record->id = collider.instanceId();
    record->order = nextOrder++;
    colliderById[record->id] = record.get();
    colliders.push_back(std::move(record));
    placementDirty = true;
}

// The record is owned by colliders, so it is erased last: unplace and forgetTouches still read it,
// and the map entry points at it.
void BulletPhysics::Impl::removeCollider(rl::Collider& collider) {
    const auto it = colliderById.find(collider.instanceId());
    if (it == colliderById.end()) {
        return;
    }
    ColliderRecord* record = it->second;
    unplace(*record);
    forgetTouches(record->id);
    colliderById.erase(it);
    std::erase_if(colliders, [record](const auto& c) { return c.get() == record; });
}

void BulletPhysics::Impl::addRigidbody(rl::Rigidbody& rigidbody) {
    if (bodyByRigidbody.count(&rigidbody) != 0) {
        return;
    }
    BodyRecord& body = newBody(BodyKind::Body, rigidbody.gameObject());
    body.rigidbody = &rigidbody;
    bodyByRigidbody[&rigidbody] = &body;
    // Colliders below it may have to move into it.
    replaceAll = true;
    placementDirty = true;
}

// The map entry goes first, so findMover can no longer return this body. The record itself is
// freed by destroyBody at the end, after the colliders have let go of it.
void BulletPhysics::Impl::removeRigidbody(rl::Rigidbody& rigidbody) {
    const auto it = bodyByRigidbody.find(&rigidbody);
    if (it == bodyByRigidbody.end()) {
        return;
    }
    BodyRecord* body = it->second;
    bodyByRigidbody.erase(it);
    // Its colliders stay; they become static or move into a body further up at the next sync.
    for (auto& c : colliders) {
        // Solid parts have the body as home. A trigger below it has a home of its own and is tied
        // to the body only through rigid, so both links are tested.
        if (c->home == body || c->rigid == body) {
            unplace(*c);
        }
    }
    destroyBody(*body);
    placementDirty = true;
}

// Walks from the collider's own object up through its parents, so the nearest registered Rigidbody
// wins. Destroyed or unregistered ones are passed over and the search goes on above them; null
// means nothing moves the collider.
BodyRecord* BulletPhysics::Impl::findMover(const rl::Collider& collider) const {
    for (const rl::GameObject* o = collider.gameObject(); o; o = o->parent()) {
        for (const auto& component : o->components()) {
            if (component->destroyed()) {
                continue;
            }
            if (const auto* rigidbody = dynamic_cast<const rl::Rigidbody*>(component.get())) {
                const auto it = bodyByRigidbody.find(rigidbody);
                if (it != bodyByRigidbody.end()) {
                    return it->second;
                }
            }
        }
    }
    return nullptr;
}

// The returned reference stays good while bodies grows, because the vector holds pointers to the
// records. Movers get their own list; a static or trigger body is due from the start.
BodyRecord& BulletPhysics::Impl::newBody(BodyKind kind, rl::GameObject* object) {
    auto body = std::make_unique<BodyRecord>();
    body->kind = kind;
    body->object = object;
    body->seq = nextSeq++;
    BodyRecord& out = *body;
    bodies.push_back(std::move(body));
    if (kind == BodyKind::Body) {
        movers.push_back(&out);
    } else {
        markDue(out);
    }
    return out;
}

// The due flag mirrors membership of dueSingles: it prevents double entries, and destroyBody
// relies on it to know whether to erase the pointer. Movers are ignored here; they use their
// rebuild flag.
void BulletPhysics::Impl::markDue(BodyRecord& body) {
    if (body.kind != BodyKind::Body && !body.due) {
        body.due = true;
        dueSingles.push_back(&body);
    }
}

void BulletPhysics::Impl::colliderChanged(rl::Collider& collider) {
    const auto it = colliderById.find(collider.instanceId());
    if (it == colliderById.end()) {
        return;
    }
    if (BodyRecord* home = it->second->home) {
        markDue(*home);
    }
}

namespace {
void collidersBelow(const rl::GameObject& object, std::vector<const rl::Collider*>& out) {
    for (const auto& component : object.components()) {
        if (const auto* collider = dynamic_cast<const rl::Collider*>(component.get())) {
            out.push_back(collider);
        }
    }
    for (const rl::GameObject* child : object.children()) {
        collidersBelow(*child, out);
    }
}
} // namespace

// Moving an object moves everything below it, so the whole subtree of each changed object is
// searched. If a parent and its child both changed, the child's colliders are found twice, which
// markDue absorbs.
void BulletPhysics::Impl::takeChanges() {
    const std::vector<rl::GameObject*> changed = world.takeChangedObjects();
    if (changed.empty()) {
        return;
    }
    std::vector<const rl::Collider*> found;
    for (const rl::GameObject* object : changed) {
        collidersBelow(*object, found);
    }
    for (const rl::Collider* collider : found) {
        const auto it = colliderById.find(collider->instanceId());
        if (it != colliderById.end() && it->second->home) {
            markDue(*it->second->home);
        }
    }
}

// Vehicles let go first, while the Bullet body is still in the world. Then every pointer to the
// record is cleared from colliders, movers or dueSingles before the last line frees it; the
// reference is dead after that.
void BulletPhysics::Impl::destroyBody(BodyRecord& body) {
    detachVehicles(body);
    removeFromWorld(body);
    for (auto& c : colliders) {
        if (c->home == &body) {
            c->home = nullptr;
            c->placed = false;
        }
        if (c->rigid == &body) {
            c->rigid = nullptr;
            c->placed = false;
        }
    }
    if (body.kind == BodyKind::Body) {
        std::erase(movers, &body);
    } else if (body.due) {
        std::erase(dueSingles, &body);
    }
    std::erase_if(bodies, [&body](const auto& b) { return b.get() == &body; });
}

void BulletPhysics::Impl::place(ColliderRecord& record) {
    rl::Collider& collider = *record.collider;
    BodyRecord* mover = findMover(collider);
    const bool trigger = collider.isTrigger;
    if (record.placed && record.rigid == mover && record.home) {
        const bool isTriggerHome = record.home->kind == BodyKind::Trigger;
        // A trigger needs a Trigger home even below a mover, a solid collider below a mover needs
        // that mover, and any other needs a Static home. So switching isTrigger on for a part of a
        // mover fails the test, and the collider is placed anew.
        const bool homeFits =
            trigger ? isTriggerHome : (mover ? record.home == mover : record.home->kind == BodyKind::Static);
        if (homeFits) {
            // The home still fits, but the objects above may be others now, so the chain is taken
            // again and watched.
            worldPose(*collider.gameObject(), &record.chain);
            if (record.home->kind != BodyKind::Body) {
                for (const rl::GameObject* o : record.chain) {
                    o->transform().watch();
                }
            }
            markDue(*record.home);
            return;
        }
    }
    unplace(record);
    record.rigid = mover;
    if (trigger || !mover) {
        BodyRecord& home = newBody(trigger ? BodyKind::Trigger : BodyKind::Static, collider.gameObject());
        home.single = &record;
        record.home = &home;
    } else {
        auto& parts = mover->parts;
        // Parts stay sorted by registration order, whatever order they are placed in: with parts
        // 2, 5 and 9, a record of order 7 goes in before 9.
        const auto at = std::find_if(parts.begin(), parts.end(),
                                     [&record](const ColliderRecord* p) { return p->order > record.order; });
        parts.insert(at, &record);
        mover->rebuild = true;
        record.home = mover;
    }
    record.key = ShapeKey{};
    record.placed = true;
    worldPose(*collider.gameObject(), &record.chain);
    if (record.home->kind != BodyKind::Body) {
        // Its Bullet body stands where the object and everything above it put it: hear when they move.
        for (const rl::GameObject* o : record.chain) {
            o->transform().watch();
        }
    }
}

// Clears the record's links before touching the home, since destroyBody frees a static or trigger
// home along with its only collider. A mover outlives the loss of a part and is only marked for
// rebuild. Calling this on an unplaced record is harmless.
void BulletPhysics::Impl::unplace(ColliderRecord& record) {
    BodyRecord* home = record.home;
    record.home = nullptr;
    record.rigid = nullptr;
    record.placed = false;
    record.childIndex = -1;
    if (!home) {
        return;
    }
    if (home->kind == BodyKind::Body) {
        std::erase(home->parts, &record);
        home->rebuild = true;
    } else {
        home->single = nullptr;
        destroyBody(*home);
    }
}

void BulletPhysics::Impl::forgetTouches(rl::InstanceId collider) {
    std::erase_if(touching,
                  [collider](const TouchState& t) { return t.key.a == collider || t.key.b == collider; });
}

// Adding a known vehicle again only changes its chassis: it leaves the old body at once, and
// attachVehicles joins it to the new one later.
void BulletPhysics::Impl::addVehicle(VehicleBody& vehicle, const rl::Rigidbody& chassis) {
    for (auto& v : vehicles) {
        if (v.vehicle == &vehicle) {
            if (v.chassis != &chassis && v.on) {
                v.vehicle->chassisGone(dynamics);
                v.on->neverSleeps = false;
                v.on = nullptr;
            }
            v.chassis = &chassis;
            return;
        }
    }
    vehicles.push_back({&vehicle, &chassis, nullptr});
}

void BulletPhysics::Impl::removeVehicle(VehicleBody& vehicle) {
    for (auto& v : vehicles) {
        if (v.vehicle == &vehicle && v.on) {
            v.vehicle->chassisGone(dynamics);
            v.on->neverSleeps = false;
            v.on = nullptr;
        }
    }
    std::erase_if(vehicles, [&vehicle](const VehicleEntry& v) { return v.vehicle == &vehicle; });
}

// Can be called repeatedly: a vehicle waits until its chassis has a Bullet body in the world, and
// one already on that body is skipped.
void BulletPhysics::Impl::attachVehicles() {
    for (auto& v : vehicles) {
        const auto it = bodyByRigidbody.find(v.chassis);
        BodyRecord* body = it == bodyByRigidbody.end() ? nullptr : it->second;
        if (!body || !body->body || !body->inWorld || v.on == body) {
            continue;
        }
        if (v.on) {
            v.vehicle->chassisGone(dynamics);
        }
        v.on = body;
        body->neverSleeps = true;
        // Bullet puts bodies that rest for a while to sleep; this state keeps the chassis
        // simulated while it stands still.
        body->body->forceActivationState(DISABLE_DEACTIVATION);
        v.vehicle->chassisReady(dynamics, *body->body, body->centerOfMass);
    }
}

// The entries stay in vehicles with their chassis, so attachVehicles can join them to a later body
// of the same Rigidbody.
void BulletPhysics::Impl::detachVehicles(BodyRecord& body) {
    for (auto& v : vehicles) {
        if (v.on == &body) {
            v.vehicle->chassisGone(dynamics);
            v.on = nullptr;
        }
    }
    body.neverSleeps = false;
}

} // namespace backends

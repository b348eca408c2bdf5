/*
 * Shared collider behaviour: reports enabling, disabling and field changes to the world's
 * PhysicsWorld, if there is one, and finds the body a collider belongs to.
 */
#include "rl/physics/Collider.h"

#include "rl/GameObject.h"
#include "rl/physics/PhysicsWorld.h"
#include "rl/physics/Rigidbody.h"

namespace rl {

void Collider::describe(ClassBuilder<Collider>& c) {
    c.field("isTrigger", &Collider::isTrigger).field("friction", &Collider::friction);
}

// Walks from the collider's own object up through its parents, so the nearest active, enabled body
// wins. Disabled bodies are passed over, and null means no such body was found.
Rigidbody* Collider::attachedRigidbody() const {
    for (const GameObject* o = gameObject(); o; o = o->parent()) {
        for (Rigidbody* body : o->GetComponents<Rigidbody>()) {
            if (body->isActiveAndEnabled()) {
                return body;
            }
        }
    }
    return nullptr;
}

void Collider::changed() {
    if (!isActiveAndEnabled()) {
        return; // the physics reads the fields when the collider comes on
    }
    if (PhysicsWorld* physics = PhysicsWorld::of(world())) {
        physics->colliderChanged(*this);
    }
}

void Collider::OnEnable() {
    if (PhysicsWorld* physics = PhysicsWorld::of(world())) {
        physics->colliderEnabled(*this);
    }
}

void Collider::OnDisable() {
    if (PhysicsWorld* physics = PhysicsWorld::of(world())) {
        physics->colliderDisabled(*this);
    }
}

} // namespace rl

#pragma once

#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/Reflection.h"

namespace rl {

class Rigidbody;

enum class ColliderShape { Box, Sphere, Capsule };

// A shape of an object for contacts and ray casts. A solid collider makes bodies collide
// (OnCollisionEnter); a trigger collider only reports what enters, stays in and leaves it
// (OnTriggerEnter/Stay/Exit). Events come only where at least one side has a Rigidbody.
//
// Turning a collider off (disabling it, deactivating or destroying its object) ends its contacts
// silently: no exit comes for them. Turned on again inside another collider, it reports a new enter.
class Collider : public Component {
public:
    bool isTrigger = false;
    // How much grip the surface gives a tyre, as a share of a dry road's (1): ice or a wet, slippery
    // stretch is well under 1. Values below 0.05 count as 0.05, above 2 as 2.
    float friction = 1.0f;

    static void describe(ClassBuilder<Collider>& c);

    virtual ColliderShape shape() const = 0;
    // The body this collider moves with: the nearest Rigidbody on its object or above it that is
    // active and enabled; null for a static collider.
    Rigidbody* attachedRigidbody() const;

    // Tells the physics that this collider's fields (trigger, size, centre, ...) were changed while it
    // is on. A collider without a Rigidbody is looked at again only when told, or when its object or
    // one above it moves, changes parents or layers: a city of them costs nothing a step.
    void changed();

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace rl

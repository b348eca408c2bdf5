#include "rl/physics/ContactEvents.h"

#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/physics/Collider.h"
#include "rl/physics/Collision.h"

namespace rl {

namespace {
// Calls every awoken component of the object, by index: a call may add components or switch the
// object off, and the walk stops once the object is no longer active.
template <class F> void toEachComponent(GameObject& receiver, const char* what, F&& call) {
    World& world = receiver.world();
    for (std::size_t i = 0; i < receiver.components().size(); ++i) {
        if (receiver.destroyed() || !receiver.activeInHierarchy()) {
            return;
        }
        Component* c = receiver.components()[i].get();
        if (c->destroyed() || !c->hasAwoken()) {
            continue;
        }
        world.safeCall(*c, what, [&] { call(*c); });
    }
}
} // namespace

void deliverTrigger(TriggerPhase phase, GameObject& receiver, Collider& other) {
    switch (phase) {
    case TriggerPhase::Enter:
        toEachComponent(receiver, "OnTriggerEnter", [&](Component& c) { c.OnTriggerEnter(other); });
        break;
    case TriggerPhase::Stay:
        toEachComponent(receiver, "OnTriggerStay", [&](Component& c) { c.OnTriggerStay(other); });
        break;
    case TriggerPhase::Exit:
        toEachComponent(receiver, "OnTriggerExit", [&](Component& c) { c.OnTriggerExit(other); });
        break;
    }
}

void deliverCollisionEnter(GameObject& receiver, const Collision& collision) {
    toEachComponent(receiver, "OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(collision); });
}

} // namespace rl

// Contacts after a step: Bullet's manifolds, made into one report per pair of colliders, compared with
// the step before, and handed to the components.
#include "PhysicsImpl.h"
#include "rl/GameObject.h"
#include "rl/physics/Collision.h"
#include "rl/physics/ContactEvents.h"
#include "rl/physics/Rigidbody.h"

#include <algorithm>

namespace backends {

namespace {
// A pair starts touching once its shapes are this close (metres); it goes on touching until Bullet
// lets go of its last contact point (2 cm apart). The gap between the two keeps a resting or
// scraping contact from flickering into a new enter every few steps.
constexpr float kTouchDistance = 0.005f;
constexpr std::size_t kMaxContactsPerPair = 8;

struct Found {
    PairKey key;
    rl::ContactPoint contact; // as the collider named first sees it
};

struct Pair {
    PairKey key;
    bool trigger = false;
    float closest = 0;
    std::vector<rl::ContactPoint> contacts;
};

enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

struct Event {
    EventKind kind;
    PairKey key;
    std::vector<rl::ContactPoint> contacts; // as key.a sees them
};

rl::Vec3 velocityOf(const ColliderRecord& c) {
    return c.rigid ? c.rigid->preStepVelocity : rl::Vec3{};
}
} // namespace

ColliderRecord* BulletPhysics::Impl::partAt(const BodyRecord& body, int index) const {
    if (body.kind != BodyKind::Body) {
        return body.single;
    }
    if (index >= 0 && static_cast<std::size_t>(index) < body.parts.size()) {
        return body.parts[static_cast<std::size_t>(index)];
    }
    return body.parts.size() == 1 ? body.parts.front() : nullptr;
}

void BulletPhysics::Impl::collectAndDeliverContacts() {
    std::vector<Found> found;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) {
            continue;
        }
        const BodyRecord* r0 = recordOf(m->getBody0());
        const BodyRecord* r1 = recordOf(m->getBody1());
        if (!r0 || !r1) {
            continue;
        }
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            const ColliderRecord* c0 = partAt(*r0, p.m_index0);
            const ColliderRecord* c1 = partAt(*r1, p.m_index1);
            if (!c0 || !c1 || c0 == c1) {
                continue;
            }
            // Bullet's normal points from body 1 towards body 0.
            rl::ContactPoint contact{toRl(p.getPositionWorldOnB()), toRl(p.m_normalWorldOnB), p.getDistance()};
            if (c0->id < c1->id) {
                found.push_back({{c0->id, c1->id}, contact});
            } else {
                contact.normal = -contact.normal;
                found.push_back({{c1->id, c0->id}, contact});
            }
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.key < y.key; });

    // One report per pair of colliders, however many manifolds and points Bullet has for it.
    std::vector<Pair> pairs;
    for (const Found& f : found) {
        if (pairs.empty() || !(pairs.back().key == f.key)) {
            const ColliderRecord* a = colliderById.at(f.key.a);
            const ColliderRecord* b = colliderById.at(f.key.b);
            const bool trigger = (a->home && a->home->kind == BodyKind::Trigger) ||
                                 (b->home && b->home->kind == BodyKind::Trigger);
            pairs.push_back({f.key, trigger, f.contact.separation, {}});
        }
        Pair& pair = pairs.back();
        pair.closest = std::min(pair.closest, f.contact.separation);
        if (pair.contacts.size() < kMaxContactsPerPair) {
            pair.contacts.push_back(f.contact);
        }
    }

    // Compare with the last step.
    std::vector<TouchState> now;
    std::vector<Event> events;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < pairs.size() || j < touching.size()) {
        if (j == touching.size() || (i < pairs.size() && pairs[i].key < touching[j].key)) {
            Pair& p = pairs[i++];
            if (p.closest <= kTouchDistance) {
                now.push_back({p.key, p.trigger});
                events.push_back({p.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, p.key,
                                  std::move(p.contacts)});
            }
        } else if (i == pairs.size() || touching[j].key < pairs[i].key) {
            const TouchState& gone = touching[j++];
            if (gone.trigger) {
                events.push_back({EventKind::TriggerExit, gone.key, {}});
            }
        } else {
            Pair& p = pairs[i++];
            ++j;
            now.push_back({p.key, p.trigger});
            if (p.trigger) {
                events.push_back({EventKind::TriggerStay, p.key, {}});
            }
        }
    }
    touching = std::move(now);

    // Deliver. A call may switch colliders off (their pairs are then forgotten, silently) or switch
    // objects off; both sides are looked up again before every call.
    auto live = [this](rl::InstanceId id) -> ColliderRecord* {
        const auto it = colliderById.find(id);
        return it == colliderById.end() ? nullptr : it->second;
    };
    auto deliver = [&](rl::InstanceId self, rl::InstanceId other, auto&& call) {
        ColliderRecord* s = live(self);
        ColliderRecord* o = live(other);
        if (!s || !o) {
            return;
        }
        rl::GameObject* own = s->collider->gameObject();
        rl::GameObject* bodyObject = s->rigid ? s->rigid->object : nullptr;
        call(*own, *s, *o);
        if (bodyObject && bodyObject != own) {
            s = live(self);
            o = live(other);
            if (s && o) {
                call(*bodyObject, *s, *o);
            }
        }
    };
    for (Event& e : events) {
        if (e.kind == EventKind::CollisionEnter) {
            auto collide = [](bool flip, const std::vector<rl::ContactPoint>& contacts) {
                return [flip, &contacts](rl::GameObject& receiver, ColliderRecord& self, ColliderRecord& other) {
                    rl::Collision c;
                    c.collider = other.collider;
                    c.gameObject = other.collider->gameObject();
                    c.rigidbody = other.rigid ? other.rigid->rigidbody : nullptr;
                    c.relativeVelocity = velocityOf(self) - velocityOf(other);
                    c.contacts = contacts;
                    if (flip) {
                        for (auto& p : c.contacts) {
                            p.normal = -p.normal;
                        }
                    }
                    rl::deliverCollisionEnter(receiver, c);
                };
            };
            deliver(e.key.a, e.key.b, collide(false, e.contacts));
            deliver(e.key.b, e.key.a, collide(true, e.contacts));
            continue;
        }
        const rl::TriggerPhase phase = e.kind == EventKind::TriggerEnter  ? rl::TriggerPhase::Enter
                                       : e.kind == EventKind::TriggerStay ? rl::TriggerPhase::Stay
                                                                          : rl::TriggerPhase::Exit;
        auto trigger = [phase](rl::GameObject& receiver, ColliderRecord&, ColliderRecord& other) {
            rl::deliverTrigger(phase, receiver, *other.collider);
        };
        deliver(e.key.a, e.key.b, trigger);
        deliver(e.key.b, e.key.a, trigger);
    }
}

} // namespace backends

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
// Two solid bodies pressed together lose and regain their contact points from step to step as the
// solver nudges them; they count as touching until Bullet has had no point for them this many steps
// in a row (0.1 s), so that a bus leaning on a wall hits it once.
constexpr int kSolidGrace = 5;
constexpr std::size_t kMaxContactsPerPair = 8;

struct Found {
    PairKey key;
    rl::ContactPoint contact; // as the collider named first sees it
};

struct Pair {
    PairKey key;
    bool trigger = false;
    bool dynamic = false; // a side is a dynamic body: solid contacts start only then
    float closest = 0;
    std::vector<rl::ContactPoint> contacts;
};

enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

struct Event {
    EventKind kind;
    PairKey key;
    std::vector<rl::ContactPoint> contacts; // as key.a sees them
};

// One side of a pair, as its calls need it.
struct Side {
    rl::Collider* collider = nullptr;
    rl::GameObject* object = nullptr;     // the collider's object
    rl::GameObject* bodyObject = nullptr; // its Rigidbody's object, if any
    rl::Rigidbody* rigidbody = nullptr;
    rl::Vec3 velocity; // its body's velocity before the step
};

Side sideOf(const ColliderRecord& c) {
    Side s;
    s.collider = c.collider;
    s.object = c.collider->gameObject();
    if (c.rigid) {
        s.bodyObject = c.rigid->object;
        s.rigidbody = c.rigid->rigidbody;
        s.velocity = c.rigid->preStepVelocity;
    }
    return s;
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
            rl::ContactPoint contact{toRl(p.getPositionWorldOnB()), toRl(p.m_normalWorldOnB),
                                     p.getDistance()};
            if (c0->id < c1->id) {
                found.push_back({{c0->id, c1->id}, contact});
            } else {
                contact.normal = -contact.normal;
                found.push_back({{c1->id, c0->id}, contact});
            }
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& x, const Found& y) { return x.key < y.key; });

    // One report per pair of colliders, however many manifolds and points Bullet has for it.
    std::vector<Pair> pairs;
    for (const Found& f : found) {
        if (pairs.empty() || !(pairs.back().key == f.key)) {
            const ColliderRecord* a = colliderById.at(f.key.a);
            const ColliderRecord* b = colliderById.at(f.key.b);
            const bool trigger = (a->home && a->home->kind == BodyKind::Trigger) ||
                                 (b->home && b->home->kind == BodyKind::Trigger);
            const bool dynamic = (a->rigid && a->rigid->isDynamic()) || (b->rigid && b->rigid->isDynamic());
            pairs.push_back({f.key, trigger, dynamic, f.contact.separation, {}});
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
            if (p.closest <= kTouchDistance && (p.trigger || p.dynamic)) {
                now.push_back({p.key, p.trigger});
                events.push_back({p.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, p.key,
                                  std::move(p.contacts)});
            }
        } else if (i == pairs.size() || touching[j].key < pairs[i].key) {
            TouchState gone = touching[j++];
            if (gone.trigger) {
                events.push_back({EventKind::TriggerExit, gone.key, {}});
            } else if (++gone.missing <= kSolidGrace) {
                now.push_back(gone);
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

    // Deliver. Both sides of a pair hear its event, even when the first one's call switches a
    // collider off; a collider switched off hears nothing after that (its pairs are forgotten at once).
    for (Event& e : events) {
        const auto a = colliderById.find(e.key.a);
        const auto b = colliderById.find(e.key.b);
        if (a == colliderById.end() || b == colliderById.end()) {
            continue;
        }
        // The records may go during the calls; what the calls need is copied first.
        const Side sides[2] = {sideOf(*a->second), sideOf(*b->second)};
        for (int s = 0; s < 2; ++s) {
            const Side& self = sides[s];
            const Side& other = sides[1 - s];
            rl::GameObject* receivers[2] = {self.object,
                                            self.bodyObject != self.object ? self.bodyObject : nullptr};
            if (e.kind == EventKind::CollisionEnter) {
                rl::Collision c;
                c.collider = other.collider;
                c.gameObject = other.object;
                c.rigidbody = other.rigidbody;
                c.relativeVelocity = self.velocity - other.velocity;
                c.contacts = e.contacts;
                if (s == 1) {
                    for (auto& p : c.contacts) {
                        p.normal = -p.normal;
                    }
                }
                for (rl::GameObject* receiver : receivers) {
                    if (receiver) {
                        rl::deliverCollisionEnter(*receiver, c);
                    }
                }
            } else {
                const rl::TriggerPhase phase = e.kind == EventKind::TriggerEnter  ? rl::TriggerPhase::Enter
                                               : e.kind == EventKind::TriggerStay ? rl::TriggerPhase::Stay
                                                                                  : rl::TriggerPhase::Exit;
                for (rl::GameObject* receiver : receivers) {
                    if (receiver) {
                        rl::deliverTrigger(phase, *receiver, *other.collider);
                    }
                }
            }
        }
    }
}

} // namespace backends

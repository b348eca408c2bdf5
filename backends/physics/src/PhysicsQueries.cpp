// Ray casts for the game, and the ray caster the bus's wheels feel the ground with.
#include "NearbyStatics.h"
#include "PhysicsImpl.h"
#include "StaticColumns.h"
#include "rl/GameObject.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>
#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

namespace backends {

namespace {
// An unlimited ray still needs an end for Bullet: far beyond any level.
constexpr float kFarAway = 100000.0f;

// Whether a basis is the identity, element by element (+0 and -0 both count as 0).
bool isIdentity(const btMatrix3x3& m) {
    return m[0][0] == 1 && m[1][1] == 1 && m[2][2] == 1 && m[0][1] == 0 && m[0][2] == 0 && m[1][0] == 0 &&
           m[1][2] == 0 && m[2][0] == 0 && m[2][1] == 0;
}

bool finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Bullet casts rays against convex shapes by iteration, which loses centimetres on the large boxes
// a level is built from (a road is a box hundreds of metres long); boxes are cut exactly here.
// `inv` is box.inverse().
//
// `aligned` (most of a city's boxes, which are not turned): both bases are the identity and the
// ray's ends are finite. Then each of the transformed ends is the end plus inv's origin, but for the
// sign of a zero: a basis row times the end is the end's coordinate times 1 plus two zeros. The sign
// of a zero coordinate changes nothing below (it is only compared, or taken from a half extent that is
// not 0, or from the other end, where two zeros make a difference the near-parallel case passes by),
// and the basis times the axis normal is that normal exactly (each element is a +0 or the side, plus
// zeros). So the same hit, fraction and normal, to the bit, without the two products.
bool rayBox(const btTransform& box, const btTransform& inv, const btVector3& half, const btVector3& from,
            const btVector3& to, btScalar& fraction, btVector3& normal, bool aligned = false) {
    const btVector3 a = aligned ? from + inv.getOrigin() : inv(from);
    const btVector3 d = (aligned ? to + inv.getOrigin() : inv(to)) - a;
    btScalar enter = 0;
    btScalar leave = 1;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(d[i]) < btScalar(1e-12)) {
            if (a[i] < -half[i] || a[i] > half[i]) {
                return false;
            }
            continue;
        }
        btScalar t0 = (-half[i] - a[i]) / d[i];
        btScalar t1 = (half[i] - a[i]) / d[i];
        btScalar s = -1;
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = s;
        }
        leave = std::min(leave, t1);
        if (enter > leave) {
            return false;
        }
    }
    if (axis < 0) {
        return false; // the ray starts inside the box
    }
    fraction = enter;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    normal = aligned ? n : box.getBasis() * n;
    return true;
}

[[maybe_unused]] bool sameBits(btScalar a, btScalar b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
[[maybe_unused]] bool sameBits(const btVector3& a, const btVector3& b) {
    return sameBits(a.x(), b.x()) && sameBits(a.y(), b.y()) && sameBits(a.z(), b.z());
}

// The box parts of a shape in the world, each with its world transform, that transform's inverse and
// its half extents, or false when it has parts that are not boxes. A static or trigger body's box
// keeps its inverse and half extents under `keep` (the physics's count of static changes, plus one;
// 0 keeps nothing): they are the same to the bit until a static body comes, goes or moves.
template <class F> bool forEachBox(const btCollisionObject& object, std::uint64_t keep, F&& f) {
    const btCollisionShape* shape = object.getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const auto* box = static_cast<const btBoxShape*>(shape);
        const BodyRecord* record = keep ? recordOf(&object) : nullptr;
        if (!record || record->kind == BodyKind::Body) {
            f(object.getWorldTransform(), object.getWorldTransform().inverse(),
              box->getHalfExtentsWithMargin(), -1, false);
            return true;
        }
        BodyRecord::KeptBox& kept = record->keptBox;
        if (kept.version != keep) {
            kept.version = keep;
            kept.inverse = object.getWorldTransform().inverse();
            kept.half = box->getHalfExtentsWithMargin();
            kept.aligned =
                isIdentity(object.getWorldTransform().getBasis()) && isIdentity(kept.inverse.getBasis());
        }
#ifndef NDEBUG
        // Debug builds check the kept box against a fresh one.
        const btTransform fresh = object.getWorldTransform().inverse();
        assert(sameBits(kept.half, box->getHalfExtentsWithMargin()) &&
               sameBits(kept.inverse.getOrigin(), fresh.getOrigin()) &&
               sameBits(kept.inverse.getBasis()[0], fresh.getBasis()[0]) &&
               sameBits(kept.inverse.getBasis()[1], fresh.getBasis()[1]) &&
               sameBits(kept.inverse.getBasis()[2], fresh.getBasis()[2]) &&
               kept.aligned ==
                   (isIdentity(object.getWorldTransform().getBasis()) && isIdentity(fresh.getBasis())) &&
               "a static's kept box is out of date");
#endif
        f(object.getWorldTransform(), kept.inverse, kept.half, -1, kept.aligned);
        return true;
    }
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) {
        return false;
    }
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        if (compound->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) {
            return false;
        }
    }
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const auto* child = static_cast<const btBoxShape*>(compound->getChildShape(i));
        const btTransform t = object.getWorldTransform() * compound->getChildTransform(i);
        f(t, t.inverse(), child->getHalfExtentsWithMargin(), i, false);
    }
    return true;
}

// A closest-hit ray that cuts boxes itself and leaves other shapes to Bullet. `accept` says whether a
// part (by its index, -1 for a whole body) may be hit.
struct ExactRay : btCollisionWorld::ClosestRayResultCallback {
    ExactRay(const btVector3& from, const btVector3& to)
        : ClosestRayResultCallback(from, to), finiteEnds(finite(from) && finite(to)) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    virtual bool wants(const btCollisionObject& object) const = 0;
    virtual bool acceptsPart(const btCollisionObject& object, int part) const = 0;
    virtual void hitPart(const btCollisionObject&, int) const {}

    // forEachBox's `keep`.
    std::uint64_t keep = 0;
    // Both ends are finite numbers (rayBox's `aligned` asks for it).
    const bool finiteEnds;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!wants(*object)) {
            return false;
        }
        const bool allBoxes = forEachBox(
            *object, keep,
            [&](const btTransform& t, const btTransform& inv, const btVector3& half, int part, bool aligned) {
                btScalar fraction = 1;
                btVector3 normal;
                const bool cut = rayBox(t, inv, half, m_rayFromWorld, m_rayToWorld, fraction, normal,
                                        aligned && finiteEnds);
#ifndef NDEBUG
                // Debug builds check an unturned box's cut against the one with the products.
                if (aligned && finiteEnds) {
                    btScalar fullFraction = 1;
                    btVector3 fullNormal;
                    const bool fullCut =
                        rayBox(t, inv, half, m_rayFromWorld, m_rayToWorld, fullFraction, fullNormal);
                    assert(cut == fullCut &&
                           (!cut || (sameBits(fraction, fullFraction) && sameBits(normal, fullNormal))) &&
                           "an unturned box's cut differs from the full one");
                }
#endif
                if (cut && fraction < m_closestHitFraction && acceptsPart(*object, part)) {
                    auto* self = const_cast<ExactRay*>(this);
                    self->m_closestHitFraction = fraction;
                    self->m_collisionObject = object;
                    self->m_hitNormalWorld = normal;
                    self->m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, fraction);
                    hitPart(*object, part);
                }
            });
        return !allBoxes; // the other shapes go to Bullet
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const int part = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        if (!acceptsPart(*result.m_collisionObject, part)) {
            return m_closestHitFraction;
        }
        hitPart(*result.m_collisionObject, part);
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

struct MaskedRay final : ExactRay {
    MaskedRay(const btVector3& from, const btVector3& to, const BulletPhysics::Impl& physics,
              rl::LayerMask layers, bool skipTriggers)
        : ExactRay(from, to), impl(physics), mask(layers), ignoreTriggers(skipTriggers) {}

    bool wants(const btCollisionObject& object) const override {
        const BodyRecord* record = recordOf(&object);
        if (!record || record->empty) {
            return false;
        }
        if (ignoreTriggers && record->kind == BodyKind::Trigger) {
            return false;
        }
        // A body's parts may sit on other layers than the body; they are tested one by one.
        return record->kind == BodyKind::Body || mask.contains(record->layer);
    }
    bool acceptsPart(const btCollisionObject& object, int part) const override {
        const BodyRecord* record = recordOf(&object);
        const ColliderRecord* collider = record ? impl.partAt(*record, part) : nullptr;
        return collider && mask.contains(collider->collider->gameObject()->layer());
    }
    void hitPart(const btCollisionObject& object, int part) const override {
        hit = impl.partAt(*recordOf(&object), part);
    }

    const BulletPhysics::Impl& impl;
    rl::LayerMask mask;
    bool ignoreTriggers;
    mutable ColliderRecord* hit = nullptr;
};

// The wheels' rays: they see solid ground the chassis collides with, never the chassis itself or a
// trigger.
class WheelRaycaster final : public GripRaycaster {
public:
    WheelRaycaster(BulletPhysics::Impl& impl, const btRigidBody& chassis) : impl_(impl), chassis_(chassis) {
        impl_.broadphase.watch(chassis_, nearby_);
    }
    ~WheelRaycaster() override { impl_.broadphase.unwatch(chassis_); }
    WheelRaycaster(const WheelRaycaster&) = delete;
    WheelRaycaster& operator=(const WheelRaycaster&) = delete;

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Ray final : ExactRay {
            Ray(const btVector3& f, const btVector3& t, const btRigidBody& c,
                const rl::LayerCollisionMatrix& l)
                : ExactRay(f, t), chassis(c), self(recordOf(&c)), layers(l) {}
            bool wants(const btCollisionObject& object) const override {
                const BodyRecord* record = recordOf(&object);
                if (&object == &chassis || !record || record->empty || record->kind == BodyKind::Trigger ||
                    record->mover() == self) {
                    return false;
                }
                return !self || layers.collides(self->layer, record->layer);
            }
            bool acceptsPart(const btCollisionObject&, int) const override { return true; }
            const btRigidBody& chassis;
            const BodyRecord* self;
            const rl::LayerCollisionMatrix& layers;
        };
        Ray ray(from, to, chassis_, impl_.facade.layerCollisions());
        ray.keep = impl_.throughWholeBroadphase ? 0 : impl_.staticsVersion + 1;
        if (impl_.throughWholeBroadphase) {
            impl_.dynamics.rayTest(from, to, ray);
        } else {
            // The chassis itself is never wanted (Ray::wants): it needn't be given to the ray at all.
            // Each wheel's ray (one a step, in wheel order) keeps to its own lane of the statics.
            nearby_.rayTest(impl_, chassis_, from, to, ray, &chassis_, static_cast<int>(grips_.size()));
        }
        const btRigidBody* ground = ray.hasHit() ? btRigidBody::upcast(ray.m_collisionObject) : nullptr;
        float grip = 1.0f;
        if (const BodyRecord* record = ground ? recordOf(ground) : nullptr; record && record->single) {
            const float f = record->single->collider->friction;
            grip = std::isfinite(f) ? std::clamp(f, 0.05f, 2.0f) : 1.0f;
        }
        grips_.push_back(grip);
        if (!ground) {
            return nullptr;
        }
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        return const_cast<btRigidBody*>(ground);
    }

private:
    BulletPhysics::Impl& impl_;
    const btRigidBody& chassis_;
    NearbyStatics nearby_;
};
} // namespace

std::optional<rl::RaycastHit> BulletPhysics::Impl::raycast(const rl::Vec3& origin, const rl::Vec3& direction,
                                                           float maxDistance, rl::LayerMask mask,
                                                           rl::TriggerQuery triggers) {
    if (!finite(origin) || !finite(direction) || direction.sqrLength() < 1e-12f || std::isnan(maxDistance) ||
        maxDistance <= 0.0f) {
        return std::nullopt;
    }
    // Colliders that came since the last step join first; objects that only moved are seen where the
    // last step left them (a full sync for every ray would cost more than the ray).
    if (placementDirty || facade.layerCollisions().version() != layersVersion) {
        sync();
    }
    const float length = std::min(maxDistance, kFarAway);
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + direction.normalized() * length);
    const bool skipTriggers = triggers == rl::TriggerQuery::Ignore;
    MaskedRay ray(from, to, *this, mask, skipTriggers);
    ray.keep = throughWholeBroadphase ? 0 : staticsVersion + 1;
    if (throughWholeBroadphase || !columns->rayTest(*this, from, to, ray)) {
        dynamics.rayTest(from, to, ray);
    } else {
#ifndef NDEBUG
        // Debug builds check the column's answer against Bullet's walk of the whole broadphase.
        MaskedRay fresh(from, to, *this, mask, skipTriggers);
        dynamics.rayTest(from, to, fresh);
        // (A ray without a hit leaves its point and normal as they were made: not set.)
        assert(ray.hasHit() == fresh.hasHit() && ray.m_collisionObject == fresh.m_collisionObject &&
               ray.hit == fresh.hit && sameBits(ray.m_closestHitFraction, fresh.m_closestHitFraction) &&
               (!ray.hasHit() || (sameBits(ray.m_hitPointWorld, fresh.m_hitPointWorld) &&
                                  sameBits(ray.m_hitNormalWorld, fresh.m_hitNormalWorld))) &&
               "a column's ray found another hit");
#endif
    }
    if (!ray.hasHit() || !ray.hit) {
        return std::nullopt;
    }
    rl::RaycastHit hit;
    hit.point = toRl(ray.m_hitPointWorld);
    hit.normal = toRl(ray.m_hitNormalWorld.normalized());
    hit.distance = ray.m_closestHitFraction * length;
    hit.collider = ray.hit->collider;
    hit.gameObject = hit.collider->gameObject();
    hit.rigidbody = ray.hit->rigid ? ray.hit->rigid->rigidbody : nullptr;
    return hit;
}

std::unique_ptr<GripRaycaster> BulletPhysics::Impl::makeWheelRaycaster(const btRigidBody& chassis) {
    return std::make_unique<WheelRaycaster>(*this, chassis);
}

bool PairFilter::wanted(const BodyRecord& a, const BodyRecord& b, const rl::LayerCollisionMatrix& layers) {
    if (&a == &b || a.empty || b.empty) {
        return false;
    }
    const BodyRecord* ma = a.mover();
    const BodyRecord* mb = b.mover();
    if (!ma && !mb) {
        return false; // nothing moves: no event, no push
    }
    if (ma && ma == mb) {
        return false; // two parts of one body
    }
    if (!layers.collides(a.layer, b.layer)) {
        return false;
    }
    // Kinematic bodies keep their pairs with static ones, so that one made dynamic later stands on
    // what it stood on; such a pair only makes a collision event once a side is dynamic.
    return true;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    const BodyRecord* a = recordOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
    const BodyRecord* b = recordOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
    if (!a || !b) {
        return false;
    }
    return wanted(*a, *b, *layers);
}

} // namespace backends

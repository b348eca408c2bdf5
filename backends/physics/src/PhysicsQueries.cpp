// Ray casts for the game, and the ray caster the bus's wheels feel the ground with.
#include "PhysicsImpl.h"
#include "rl/GameObject.h"

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>
#include <cmath>

namespace backends {

namespace {
// An unlimited ray still needs an end for Bullet: far beyond any level.
constexpr float kFarAway = 100000.0f;

struct MaskedRay final : btCollisionWorld::ClosestRayResultCallback {
    MaskedRay(const btVector3& from, const btVector3& to, const BulletPhysics::Impl& physics, rl::LayerMask layers,
              bool skipTriggers)
        : ClosestRayResultCallback(from, to), impl(physics), mask(layers), ignoreTriggers(skipTriggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const BodyRecord* record = recordOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!record || record->empty) {
            return false;
        }
        if (ignoreTriggers && record->kind == BodyKind::Trigger) {
            return false;
        }
        // A body's parts may sit on other layers than the body; they are tested one by one below.
        return record->kind == BodyKind::Body || mask.contains(record->layer);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const BodyRecord* record = recordOf(result.m_collisionObject);
        const int part = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* collider = record ? impl.partAt(*record, part) : nullptr;
        if (!collider || !mask.contains(collider->collider->gameObject()->layer())) {
            return m_closestHitFraction;
        }
        hit = collider;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    const BulletPhysics::Impl& impl;
    rl::LayerMask mask;
    bool ignoreTriggers;
    ColliderRecord* hit = nullptr;
};

// The wheels' rays: they see solid ground the chassis collides with, never the chassis itself or a
// trigger.
class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(BulletPhysics::Impl& impl, const btRigidBody& chassis) : impl_(impl), chassis_(chassis) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Ray final : btCollisionWorld::ClosestRayResultCallback {
            Ray(const btVector3& f, const btVector3& t, const btRigidBody& c, const rl::LayerCollisionMatrix& l)
                : ClosestRayResultCallback(f, t), chassis(c), layers(l) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                const BodyRecord* record = recordOf(object);
                const BodyRecord* self = recordOf(&chassis);
                if (object == &chassis || !record || record->empty || record->kind == BodyKind::Trigger ||
                    record->mover() == self) {
                    return false;
                }
                return !self || layers.collides(self->layer, record->layer);
            }
            const btRigidBody& chassis;
            const rl::LayerCollisionMatrix& layers;
        };
        Ray ray(from, to, chassis_, impl_.facade.layerCollisions());
        impl_.dynamics.rayTest(from, to, ray);
        if (!ray.hasHit()) {
            return nullptr;
        }
        const btRigidBody* ground = btRigidBody::upcast(ray.m_collisionObject);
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
};
} // namespace

std::optional<rl::RaycastHit> BulletPhysics::Impl::raycast(const rl::Vec3& origin, const rl::Vec3& direction,
                                                           float maxDistance, rl::LayerMask mask,
                                                           rl::TriggerQuery triggers) {
    if (!finite(origin) || !finite(direction) || direction.sqrLength() < 1e-12f || std::isnan(maxDistance) ||
        maxDistance <= 0.0f) {
        return std::nullopt;
    }
    sync();
    const float length = std::min(maxDistance, kFarAway);
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + direction.normalized() * length);
    MaskedRay ray(from, to, *this, mask, triggers == rl::TriggerQuery::Ignore);
    dynamics.rayTest(from, to, ray);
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

std::unique_ptr<btVehicleRaycaster> BulletPhysics::Impl::makeWheelRaycaster(const btRigidBody& chassis) {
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
    if (a.kind == BodyKind::Trigger || b.kind == BodyKind::Trigger) {
        return true;
    }
    return a.isDynamic() || b.isDynamic();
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

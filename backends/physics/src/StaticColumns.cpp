#include "StaticColumns.h"

#include <algorithm>
#include <cmath>

namespace backends {

namespace {
// Columns of at least 4 m, at most 128 a side (the ground is in every one); the grid covers no more than this
// far from the middle of the world (a ray beyond it goes through Bullet's whole broadphase).
constexpr btScalar kColumn = 4;
constexpr int kMostColumns = 128;
constexpr btScalar kFarthest = 100000;
} // namespace

void StaticColumns::gather(const BulletPhysics::Impl& physics) {
    statics_.clear();
    version_ = physics.staticsVersion;
    gathered_ = true;
    btVector3 low(kFarthest, kFarthest, kFarthest);
    btVector3 high(-kFarthest, -kFarthest, -kFarthest);
    for (const auto& b : physics.bodies) {
        if (b->kind == BodyKind::Body || !b->inWorld || !b->body) {
            continue;
        }
        const auto* proxy = static_cast<const btDbvtProxy*>(b->body->getBroadphaseHandle());
        if (!proxy) {
            continue;
        }
        statics_.push_back(proxy);
        for (int i = 0; i < 3; i += 2) {
            // Clamped to the grid's reach; a box that is not a number widens nothing.
            if (std::isfinite(proxy->m_aabbMin[i])) {
                low[i] = std::min(low[i], std::max(proxy->m_aabbMin[i], -kFarthest));
            }
            if (std::isfinite(proxy->m_aabbMax[i])) {
                high[i] = std::max(high[i], std::min(proxy->m_aabbMax[i], kFarthest));
            }
        }
    }
    if (statics_.empty() || low.x() > high.x() || low.z() > high.z()) {
        columns_.clear();
        return;
    }
    columns_.build(statics_, low, high, kColumn, kMostColumns);
}

bool StaticColumns::rayTest(BulletPhysics::Impl& physics, const btVector3& from, const btVector3& to,
                            btCollisionWorld::RayResultCallback& callback) {
    if (!gathered_ || version_ != physics.staticsVersion) {
        // The statics changed since the columns were made. They are made again once the statics have
        // kept still from one ray to the next; until then rays go through the whole broadphase, so
        // statics that move all the time cost no more than before.
        if (!changeSeen_ || seenVersion_ != physics.staticsVersion) {
            changeSeen_ = true;
            seenVersion_ = physics.staticsVersion;
            return false;
        }
        gather(physics);
    }
    const BroadphaseRay ray(from, to, callback);
    const std::vector<std::uint32_t>* column = columns_.column(ray.low(), ray.high());
    if (!column) {
        return false;
    }
    // The moving bodies' tree, walked by Bullet itself as its own ray test does, first.
    ray.walkMoving(physics.broadphase, stack_);
    // Then the resting tree: the column's statics and any resting Rigidbody whose leaves the ray
    // crosses, in the order Bullet's walk reaches them.
    crossed_.clear();
    for (const std::vector<std::uint32_t>* list : {&columns_.wide(), column}) {
        for (std::uint32_t i : *list) {
            const btDbvtProxy* proxy = statics_[i];
            if (resting(proxy) && ray.crosses(proxy)) {
                crossed_.push_back(proxy);
            }
        }
    }
    addRestingMoversCrossed(ray, physics.movers, crossed_);
    walkOrder_.sort(crossed_);
    for (const btDbvtProxy* proxy : crossed_) {
        ray.give(proxy);
    }
    return true;
}

} // namespace backends

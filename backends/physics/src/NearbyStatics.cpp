#include "NearbyStatics.h"

#include <LinearMath/btAabbUtil2.h>
#include <algorithm>

namespace backends {

namespace {
// How far the neighbourhood reaches beyond the rays and the body near them when it is gathered: a bus
// at 100 km/h crosses 8 m in about 15 steps.
constexpr btScalar kReach = 8;
// A ray must keep this far inside the neighbourhood: a box the ray only grazes by rounding is then
// still among those gathered.
constexpr btScalar kSlack = 0.5;
// How far a lane reaches around the ray it is made for: a wheel at 50 km/h keeps to one for about
// five steps.
constexpr btScalar kLaneReach = 2;

bool inside(const btVector3& low, const btVector3& high, const btVector3& outerLow,
            const btVector3& outerHigh) {
    for (int i = 0; i < 3; ++i) {
        if (low[i] < outerLow[i] + kSlack || high[i] > outerHigh[i] - kSlack) {
            return false;
        }
    }
    return true;
}
} // namespace

void NearbyStatics::gather(const BulletPhysics::Impl& physics, const btVector3& low, const btVector3& high) {
    statics_.clear();
    low_ = low;
    high_ = high;
    version_ = physics.staticsVersion;
    gathered_ = true;
    sorted_ = TreeMark{};
    ++generation_;
    for (const auto& b : physics.bodies) {
        if (b->kind == BodyKind::Body || !b->inWorld || !b->body) {
            continue;
        }
        const btBroadphaseProxy* proxy = b->body->getBroadphaseHandle();
        if (proxy && TestAabbAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, low_, high_)) {
            statics_.push_back(b->body.get());
        }
    }
}

void NearbyStatics::sortResting(const TreeMark& mark) {
    ordered_.clear();
    for (const btCollisionObject* object : statics_) {
        const auto* proxy = static_cast<const btDbvtProxy*>(object->getBroadphaseHandle());
        if (proxy->stage == btDbvtBroadphase::STAGECOUNT) {
            ordered_.push_back(proxy);
        }
    }
    walkOrder_.sort(ordered_);
    sorted_ = mark;
    ++generation_;
}

const std::vector<const btDbvtProxy*>& NearbyStatics::inLane(int index, const btVector3& low,
                                                             const btVector3& high) {
    Lane& lane = lanes_[index];
    if (lane.generation == generation_ && inside(low, high, lane.low, lane.high)) {
        return lane.leaves;
    }
    const btVector3 reach(kLaneReach, kLaneReach, kLaneReach);
    lane.low = low - reach;
    lane.high = high + reach;
    lane.generation = generation_;
    lane.leaves.clear();
    for (const btDbvtProxy* proxy : ordered_) {
        if (TestAabbAgainstAabb2(proxy->leaf->volume.Mins(), proxy->leaf->volume.Maxs(), lane.low,
                                 lane.high)) {
            lane.leaves.push_back(proxy);
        }
    }
    return lane.leaves;
}

void NearbyStatics::prepare(const BulletPhysics::Impl& physics, const btCollisionObject& around,
                            const btVector3& low, const btVector3& high) {
    if (!gathered_ || version_ != physics.staticsVersion || !inside(low, high, low_, high_)) {
        btVector3 from = low;
        btVector3 to = high;
        if (const btBroadphaseProxy* near = around.getBroadphaseHandle()) {
            from.setMin(near->m_aabbMin);
            to.setMax(near->m_aabbMax);
        }
        const btVector3 reach(kReach, kReach, kReach);
        gather(physics, from - reach, to + reach);
    }
    const btDbvtBroadphase& broadphase = physics.broadphase;
    const btDbvt& resting = broadphase.m_sets[btDbvtBroadphase::FIXED_SET];
    const TreeMark mark{resting.m_root, resting.m_leaves, resting.m_opath, broadphase.m_fixedleft, version_};
    if (!(mark == sorted_)) {
        sortResting(mark);
    }
}

void NearbyStatics::restingOverlaps(const BulletPhysics::Impl& physics, const btCollisionObject& around,
                                    const btDbvtVolume& volume, std::vector<const btDbvtProxy*>& out) {
    prepare(physics, around, volume.Mins(), volume.Maxs());
    out.clear();
    for (const BodyRecord* mover : physics.movers) {
        if (!mover->inWorld || !mover->body) {
            continue;
        }
        const auto* proxy = static_cast<const btDbvtProxy*>(mover->body->getBroadphaseHandle());
        if (proxy && proxy->stage == btDbvtBroadphase::STAGECOUNT && Intersect(proxy->leaf->volume, volume)) {
            out.push_back(proxy);
        }
    }
    const bool movers = !out.empty();
    for (const btDbvtProxy* proxy : ordered_) {
        if (Intersect(proxy->leaf->volume, volume)) {
            out.push_back(proxy);
        }
    }
    if (movers) {
        walkOrder_.sort(out);
    }
}

void NearbyStatics::rayTest(BulletPhysics::Impl& physics, const btCollisionObject& around,
                            const btVector3& from, const btVector3& to,
                            btCollisionWorld::RayResultCallback& callback, const btCollisionObject* never,
                            int lane) {
    const BroadphaseRay ray(from, to, callback);
    // The moving bodies' tree, walked by Bullet itself as its own ray test does, first.
    ray.walkMoving(physics.broadphase, stack_, never);

    // Then the resting tree: the nearby statics and any resting Rigidbody whose leaves the ray crosses.
    const btVector3 rayLow = ray.low();
    const btVector3 rayHigh = ray.high();
    prepare(physics, around, rayLow, rayHigh);
    const std::vector<const btDbvtProxy*>& statics =
        lane >= 0 && lane < kLanes ? inLane(lane, rayLow, rayHigh) : ordered_;
    crossed_.clear();
    addRestingMoversCrossed(ray, physics.movers, crossed_);
    if (crossed_.empty()) {
        // The usual case: only statics, already in the walk's order.
        for (const btDbvtProxy* proxy : statics) {
            if (ray.crosses(proxy)) {
                ray.give(proxy);
            }
        }
        return;
    }
    for (const btDbvtProxy* proxy : statics) {
        if (ray.crosses(proxy)) {
            crossed_.push_back(proxy);
        }
    }
    walkOrder_.sort(crossed_);
    for (const btDbvtProxy* proxy : crossed_) {
        ray.give(proxy);
    }
}

} // namespace backends

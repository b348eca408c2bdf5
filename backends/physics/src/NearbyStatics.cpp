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

bool inside(const btVector3& low, const btVector3& high, const btVector3& outerLow,
            const btVector3& outerHigh) {
    for (int i = 0; i < 3; ++i) {
        if (low[i] < outerLow[i] + kSlack || high[i] > outerHigh[i] - kSlack) {
            return false;
        }
    }
    return true;
}

// The broadphase hands each leaf's proxy on, as btDbvtBroadphase's own ray walk does.
template <class F> struct LeafWalk final : btDbvt::ICollide {
    explicit LeafWalk(F& f) : give(f) {}
    void Process(const btDbvtNode* leaf) override { give(static_cast<const btBroadphaseProxy*>(leaf->data)); }
    F& give;
};

// The leaf's ancestors, root first, ending with the leaf.
void pathOf(const btDbvtNode* leaf, std::vector<const btDbvtNode*>& path) {
    path.clear();
    for (const btDbvtNode* n = leaf; n; n = n->parent) {
        path.push_back(n);
    }
    std::reverse(path.begin(), path.end());
}

// Whether Bullet's walk of a tree reaches leaf `a` before leaf `b` (paths from pathOf): below the
// node where their paths part, it walks the second child first.
bool walkedBefore(const std::vector<const btDbvtNode*>& a, const std::vector<const btDbvtNode*>& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        ++i;
    }
    if (i == 0 || i >= a.size() || i >= b.size()) {
        return false; // not two leaves of one tree; never the case
    }
    return a[i] == a[i - 1]->childs[1];
}
} // namespace

void NearbyStatics::gather(const BulletPhysics::Impl& physics, const btVector3& low, const btVector3& high) {
    statics_.clear();
    low_ = low;
    high_ = high;
    version_ = physics.staticsVersion;
    gathered_ = true;
    sorted_ = TreeMark{};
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

void NearbyStatics::sortByWalk(std::vector<const btDbvtProxy*>& proxies) {
    if (proxies.size() < 2) {
        return;
    }
    if (paths_.size() < proxies.size()) {
        paths_.resize(proxies.size());
    }
    order_.resize(proxies.size());
    for (std::size_t i = 0; i < proxies.size(); ++i) {
        pathOf(proxies[i]->leaf, paths_[i]);
        order_[i] = i;
    }
    std::sort(order_.begin(), order_.end(),
              [&](std::size_t a, std::size_t b) { return walkedBefore(paths_[a], paths_[b]); });
    scratch_.clear();
    for (std::size_t i : order_) {
        scratch_.push_back(proxies[i]);
    }
    proxies.swap(scratch_);
}

void NearbyStatics::sortResting(const TreeMark& mark) {
    ordered_.clear();
    for (const btCollisionObject* object : statics_) {
        const auto* proxy = static_cast<const btDbvtProxy*>(object->getBroadphaseHandle());
        if (proxy->stage == btDbvtBroadphase::STAGECOUNT) {
            ordered_.push_back(proxy);
        }
    }
    sortByWalk(ordered_);
    sorted_ = mark;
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
        sortByWalk(out);
    }
}

void NearbyStatics::rayTest(BulletPhysics::Impl& physics, const btCollisionObject& around,
                            const btVector3& from, const btVector3& to,
                            btCollisionWorld::RayResultCallback& callback) {
    // The ray as btCollisionWorld::rayTest gives it to the broadphase and to each body.
    btVector3 direction = to - from;
    direction.normalize();
    btVector3 inverse;
    unsigned int signs[3];
    for (int i = 0; i < 3; ++i) {
        inverse[i] = direction[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[i];
    }
    for (int i = 0; i < 3; ++i) {
        signs[i] = inverse[i] < btScalar(0); // as Bullet's `< 0.0`: a float is exact as a double
    }
    const btScalar lambdaMax = direction.dot(to - from);
    btTransform fromTrans;
    fromTrans.setIdentity();
    fromTrans.setOrigin(from);
    btTransform toTrans;
    toTrans.setIdentity();
    toTrans.setOrigin(to);
    const btVector3 none(0, 0, 0); // a ray's own box
    auto give = [&](const btBroadphaseProxy* proxy) {
        if (callback.m_closestHitFraction == btScalar(0.f)) {
            return; // Bullet stops looking once a hit is at the very start
        }
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (callback.needsCollision(object->getBroadphaseHandle())) {
            btCollisionWorld::rayTestSingle(fromTrans, toTrans, object, object->getCollisionShape(),
                                            object->getWorldTransform(), callback);
        }
    };
    // Bullet's test of a leaf's box against the ray, which its walk makes of every node on the way.
    auto crosses = [&](const btDbvtProxy* proxy) {
        const btVector3 bounds[2] = {proxy->leaf->volume.Mins() - none, proxy->leaf->volume.Maxs() - none};
        btScalar tmin = 1.f;
        return btRayAabb2(from, inverse, signs, bounds, tmin, 0.f, lambdaMax);
    };

    // The moving bodies' tree, walked by Bullet as its own ray test does, first.
    btDbvtBroadphase& broadphase = physics.broadphase;
    btDbvt& moving = broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET];
    LeafWalk walk(give);
    moving.rayTestInternal(moving.m_root, from, to, inverse, signs, lambdaMax, none, none, stack_, walk);

    // Then the resting tree: the nearby statics and any resting Rigidbody whose leaves the ray crosses.
    btVector3 rayLow = from;
    btVector3 rayHigh = from;
    rayLow.setMin(to);
    rayHigh.setMax(to);
    prepare(physics, around, rayLow, rayHigh);
    crossed_.clear();
    for (const BodyRecord* mover : physics.movers) {
        if (!mover->inWorld || !mover->body) {
            continue;
        }
        const auto* proxy = static_cast<const btDbvtProxy*>(mover->body->getBroadphaseHandle());
        if (proxy && proxy->stage == btDbvtBroadphase::STAGECOUNT && crosses(proxy)) {
            crossed_.push_back(proxy);
        }
    }
    if (crossed_.empty()) {
        // The usual case: only statics, already in the walk's order.
        for (const btDbvtProxy* proxy : ordered_) {
            if (crosses(proxy)) {
                give(proxy);
            }
        }
        return;
    }
    for (const btDbvtProxy* proxy : ordered_) {
        if (crosses(proxy)) {
            crossed_.push_back(proxy);
        }
    }
    sortByWalk(crossed_);
    for (const btDbvtProxy* proxy : crossed_) {
        give(proxy);
    }
}

} // namespace backends

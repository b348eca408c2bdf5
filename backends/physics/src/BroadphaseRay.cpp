#include "BroadphaseRay.h"

#include <LinearMath/btAabbUtil2.h>
#include <algorithm>

namespace backends {

namespace {
// The broadphase hands each leaf's proxy on, as btDbvtBroadphase's own ray walk does.
struct LeafWalk final : btDbvt::ICollide {
    explicit LeafWalk(const BroadphaseRay& r) : ray(r) {}
    void Process(const btDbvtNode* leaf) override {
        ray.give(static_cast<const btBroadphaseProxy*>(leaf->data));
    }
    const BroadphaseRay& ray;
};

// The leaf's ancestors, root first, ending with the leaf.
void pathOf(const btDbvtNode* leaf, std::vector<const btDbvtNode*>& path) {
    path.clear();
    for (const btDbvtNode* n = leaf; n; n = n->parent) {
        path.push_back(n);
    }
    std::reverse(path.begin(), path.end());
}

// Whether Bullet's walk of a tree reaches leaf `a` before leaf `b` (paths from pathOf).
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

BroadphaseRay::BroadphaseRay(const btVector3& from, const btVector3& to,
                             btCollisionWorld::RayResultCallback& callback)
    : from_(from), to_(to), callback_(callback) {
    // As btCollisionWorld::rayTest works them out for the broadphase.
    btVector3 direction = to - from;
    direction.normalize();
    for (int i = 0; i < 3; ++i) {
        inverse_[i] = direction[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[i];
    }
    for (int i = 0; i < 3; ++i) {
        signs_[i] = inverse_[i] < btScalar(0); // as Bullet's `< 0.0`: a float is exact as a double
    }
    lambdaMax_ = direction.dot(to - from);
    fromTrans_.setIdentity();
    fromTrans_.setOrigin(from);
    toTrans_.setIdentity();
    toTrans_.setOrigin(to);
}

void BroadphaseRay::give(const btBroadphaseProxy* proxy) const {
    if (callback_.m_closestHitFraction == btScalar(0.f)) {
        return; // Bullet stops looking once a hit is at the very start
    }
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (callback_.needsCollision(object->getBroadphaseHandle())) {
        btCollisionWorld::rayTestSingle(fromTrans_, toTrans_, object, object->getCollisionShape(),
                                        object->getWorldTransform(), callback_);
    }
}

void BroadphaseRay::walkMoving(btDbvtBroadphase& broadphase,
                               btAlignedObjectArray<const btDbvtNode*>& stack) const {
    btDbvt& moving = broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET];
    const btVector3 none(0, 0, 0); // a ray's own box
    LeafWalk walk(*this);
    unsigned int signs[3] = {signs_[0], signs_[1], signs_[2]}; // Bullet takes them as not const
    moving.rayTestInternal(moving.m_root, from_, to_, inverse_, signs, lambdaMax_, none, none, stack, walk);
}

btVector3 BroadphaseRay::low() const {
    btVector3 low = from_;
    low.setMin(to_);
    return low;
}

btVector3 BroadphaseRay::high() const {
    btVector3 high = from_;
    high.setMax(to_);
    return high;
}

void WalkOrder::sort(std::vector<const btDbvtProxy*>& proxies) {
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

} // namespace backends

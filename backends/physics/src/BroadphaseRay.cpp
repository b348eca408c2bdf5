#include "BroadphaseRay.h"

#include "PhysicsImpl.h"

#include <LinearMath/btAabbUtil2.h>
#include <algorithm>

namespace backends {

namespace {
// The broadphase hands each leaf's proxy on, as btDbvtBroadphase's own ray walk does.
struct LeafWalk final : btDbvt::ICollide {
    LeafWalk(const BroadphaseRay& r, const btCollisionObject* n) : ray(r), never(n) {}
    void Process(const btDbvtNode* leaf) override {
        const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        if (proxy->m_clientObject != never) {
            ray.give(proxy);
        }
    }
    const BroadphaseRay& ray;
    const btCollisionObject* never;
};

int depthOf(const btDbvtNode* node) {
    int depth = 0;
    for (; node->parent; node = node->parent) {
        ++depth;
    }
    return depth;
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
}

void BroadphaseRay::give(const btBroadphaseProxy* proxy) const {
    if (callback_.m_closestHitFraction == btScalar(0.f)) {
        return; // Bullet stops looking once a hit is at the very start
    }
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (callback_.needsCollision(object->getBroadphaseHandle())) {
        // The ray's ends as transforms, as btCollisionWorld::rayTest makes them (only shapes our
        // callbacks leave to Bullet come here: the boxes they cut themselves).
        btTransform fromTrans;
        fromTrans.setIdentity();
        fromTrans.setOrigin(from_);
        btTransform toTrans;
        toTrans.setIdentity();
        toTrans.setOrigin(to_);
        btCollisionWorld::rayTestSingle(fromTrans, toTrans, object, object->getCollisionShape(),
                                        object->getWorldTransform(), callback_);
    }
}

void BroadphaseRay::walkMoving(btDbvtBroadphase& broadphase, btAlignedObjectArray<const btDbvtNode*>& stack,
                               const btCollisionObject* never) const {
    btDbvt& moving = broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET];
    if (never && moving.m_root && moving.m_root->isleaf() &&
        static_cast<const btBroadphaseProxy*>(moving.m_root->data)->m_clientObject == never) {
        // The tree holds nothing but the body the callback never wants (the bus alone on its way):
        // Bullet's walk would test its box and give it nothing.
        return;
    }
    const btVector3 none(0, 0, 0); // a ray's own box
    LeafWalk walk(*this, never);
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
    leaves_.clear();
    for (const btDbvtProxy* proxy : proxies) {
        leaves_.push_back({proxy, depthOf(proxy->leaf)});
    }
    // Whether Bullet's walk reaches leaf `a` before leaf `b`: below the node where their paths from
    // the root part, it walks the second child first.
    std::sort(leaves_.begin(), leaves_.end(), [](const Leaf& a, const Leaf& b) {
        const btDbvtNode* na = a.proxy->leaf;
        const btDbvtNode* nb = b.proxy->leaf;
        for (int d = a.depth; d > b.depth; --d) {
            na = na->parent;
        }
        for (int d = b.depth; d > a.depth; --d) {
            nb = nb->parent;
        }
        if (na == nb) {
            return false; // the same leaf (two leaves are never one above the other)
        }
        while (na->parent != nb->parent) {
            na = na->parent;
            nb = nb->parent;
        }
        return na->parent && na == na->parent->childs[1];
    });
    for (std::size_t i = 0; i < proxies.size(); ++i) {
        proxies[i] = leaves_[i].proxy;
    }
}

void addRestingMoversCrossed(const BroadphaseRay& ray, const std::vector<BodyRecord*>& movers,
                             std::vector<const btDbvtProxy*>& out) {
    for (const BodyRecord* mover : movers) {
        if (!mover->inWorld || !mover->body) {
            continue;
        }
        const auto* proxy = static_cast<const btDbvtProxy*>(mover->body->getBroadphaseHandle());
        if (proxy && resting(proxy) && ray.crosses(proxy)) {
            out.push_back(proxy);
        }
    }
}

} // namespace backends

#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <LinearMath/btAabbUtil2.h>
#include <cstddef>
#include <vector>

namespace backends {

// A ray as btCollisionWorld::rayTest hands it to the broadphase and to each body it reaches, for walks
// of our own over some of the broadphase's leaves that must give the ray's callback what Bullet's walk
// gives it: the same leaves, tested the same way, in the same order.
//
// Bullet's ray test walks the moving bodies' tree first and then the resting one; it tests each
// node's box against the ray and gives each leaf whose box the ray crosses to the callback, which
// looks at the leaf's body unless a hit at the very start was found already. The callback keeps the
// nearest hit and, of hits equally near, the first one it was given.
class BroadphaseRay {
public:
    BroadphaseRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& callback);

    // Bullet's test of a leaf's box against the ray, which its walk makes of every node on the way.
    bool crosses(const btDbvtProxy* proxy) const {
        const btVector3 bounds[2] = {proxy->leaf->volume.Mins(), proxy->leaf->volume.Maxs()};
        btScalar tmin = 1.f;
        return btRayAabb2(from_, inverse_, signs_, bounds, tmin, 0.f, lambdaMax_);
    }
    // What Bullet's walk does with a leaf whose box the ray crosses.
    void give(const btBroadphaseProxy* proxy) const;
    // The moving bodies' tree, walked by Bullet itself as its own ray test does. `never`, when given,
    // is a body the callback never wants (its needsCollision says no and does nothing else): it isn't
    // given to it.
    void walkMoving(btDbvtBroadphase& broadphase, btAlignedObjectArray<const btDbvtNode*>& stack,
                    const btCollisionObject* never = nullptr) const;

    // The box the ray's ends span.
    btVector3 low() const;
    btVector3 high() const;

private:
    btVector3 from_;
    btVector3 to_;
    btVector3 inverse_;
    unsigned int signs_[3];
    btScalar lambdaMax_;
    btCollisionWorld::RayResultCallback& callback_;
};

// Puts leaves of one tree in the order Bullet's walk of it reaches them: below the node where two
// leaves' paths from the root part, it walks the second child first. Keeps its buffers.
class WalkOrder {
public:
    void sort(std::vector<const btDbvtProxy*>& proxies);

private:
    struct Leaf {
        const btDbvtProxy* proxy;
        int depth; // below the root
    };
    std::vector<Leaf> leaves_;
};

struct BodyRecord;

// Adds to `out` the leaves of the resting Rigidbodies among `movers` whose boxes the ray crosses, in
// the movers' order: the part of the resting tree that is not statics.
void addRestingMoversCrossed(const BroadphaseRay& ray, const std::vector<BodyRecord*>& movers,
                             std::vector<const btDbvtProxy*>& out);

// Whether a leaf of the broadphase is in its resting tree (it has not moved for a while).
inline bool resting(const btDbvtProxy* proxy) {
    return proxy->stage == btDbvtBroadphase::STAGECOUNT;
}

} // namespace backends

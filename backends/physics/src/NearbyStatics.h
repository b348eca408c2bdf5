#pragma once

#include "BroadphaseRay.h"
#include "PhysicsImpl.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <cstdint>
#include <vector>

namespace backends {

// Short rays that keep to one neighbourhood (the bus's wheels, four a step), cast among the static
// colliders near them instead of through the whole broadphase, with the same answer to the bit.
//
// A city's broadphase holds about a thousand static boxes, and the ground and the long roads make
// its tree's upper boxes overlap so much that a short ray near the ground looks at hundreds of them.
// This keeps the static bodies whose boxes reach into a box around the rays, gathered again when a
// ray leaves it or when any static body came, went or moved (`BulletPhysics::Impl::staticsVersion`).
//
// Bullet's ray test walks its two trees (the moving bodies' first, then the resting ones'), tests
// each leaf's box, and gives each leaf whose box the ray crosses to the ray's callback, which keeps
// the nearest hit and, of hits equally near, the first one it was given. Here: the moving bodies'
// tree is walked by Bullet itself as before (it holds the bus and whatever moved lately); of the
// resting tree, the leaves of the nearby statics and of the resting Rigidbodies are tested against
// the ray with the same box test, and those it crosses are given to the callback in the order
// Bullet's walk would give them, read from the tree as it stands (at each node the second child's
// leaves come first). So the same leaves reach the callback in the same order.
class NearbyStatics {
public:
    // Casts `from`-`to` as btCollisionWorld::rayTest would; `around` is a body near the rays (the
    // chassis), whose box the neighbourhood takes in when it is gathered; `never`, when given, is a
    // body the callback never wants (see BroadphaseRay::walkMoving).
    void rayTest(BulletPhysics::Impl& physics, const btCollisionObject& around, const btVector3& from,
                 const btVector3& to, btCollisionWorld::RayResultCallback& callback,
                 const btCollisionObject* never = nullptr);
    // The leaves of the resting tree whose boxes overlap `volume`, in the order Bullet's walk of that
    // tree reaches them (its walk of the tree against one box reaches leaves in the same order).
    void restingOverlaps(const BulletPhysics::Impl& physics, const btCollisionObject& around,
                         const btDbvtVolume& volume, std::vector<const btDbvtProxy*>& out);

private:
    // What the resting tree looked like when `ordered_` was sorted: any leaf that comes or goes or
    // any of Bullet's rebalancing passes over it changes one of these.
    struct TreeMark {
        const btDbvtNode* root = nullptr;
        int leaves = -1;
        unsigned opath = 0;
        int fixedleft = -1;
        std::uint64_t version = 0;
        bool operator==(const TreeMark&) const = default;
    };

    // Gathers again unless the box low-high lies well inside the gathered neighbourhood and no static
    // changed since; sorts the resting ones again if the tree changed.
    void prepare(const BulletPhysics::Impl& physics, const btCollisionObject& around, const btVector3& low,
                 const btVector3& high);
    void gather(const BulletPhysics::Impl& physics, const btVector3& low, const btVector3& high);
    void sortResting(const TreeMark& mark);

    std::vector<const btCollisionObject*> statics_;
    btVector3 low_{0, 0, 0};
    btVector3 high_{0, 0, 0};
    std::uint64_t version_ = 0;
    bool gathered_ = false;
    // The gathered statics in the resting tree, in the order Bullet's walk reaches them.
    std::vector<const btDbvtProxy*> ordered_;
    TreeMark sorted_;
    // Kept to save allocations: the leaves a ray crosses when a resting Rigidbody is among them,
    // the sorter's paths, and Bullet's walking stack for the moving bodies' tree.
    std::vector<const btDbvtProxy*> crossed_;
    WalkOrder walkOrder_;
    btAlignedObjectArray<const btDbvtNode*> stack_;
};

} // namespace backends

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
    // `lane`, when given (below kLanes), names the one of a few rays cast again and again from about
    // the same place (a wheel's, each step): it looks only at the nearby statics close to where that
    // ray was cast lately.
    void rayTest(BulletPhysics::Impl& physics, const btCollisionObject& around, const btVector3& from,
                 const btVector3& to, btCollisionWorld::RayResultCallback& callback,
                 const btCollisionObject* never = nullptr, int lane = -1);
    static constexpr int kLanes = 4;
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
    // The sorted resting statics whose boxes reach into a box around the ray low-high, in their order.
    const std::vector<const btDbvtProxy*>& inLane(int lane, const btVector3& low, const btVector3& high);

    // A ray's lane: the sorted statics (`ordered_` as it was at `generation`) whose boxes reach into
    // low-high, which lies well around the ray it was made for. A leaf left out lies more than the
    // slack beyond any ray that keeps inside the lane, so Bullet's box test can't pass for it.
    struct Lane {
        btVector3 low{0, 0, 0};
        btVector3 high{0, 0, 0};
        std::uint64_t generation = 0;
        std::vector<const btDbvtProxy*> leaves;
    };

    std::vector<const btCollisionObject*> statics_;
    btVector3 low_{0, 0, 0};
    btVector3 high_{0, 0, 0};
    std::uint64_t version_ = 0;
    bool gathered_ = false;
    // The gathered statics in the resting tree, in the order Bullet's walk reaches them.
    std::vector<const btDbvtProxy*> ordered_;
    TreeMark sorted_;
    // Counts every gathering and sorting of `ordered_` (0: never), which the lanes were made from.
    std::uint64_t generation_ = 0;
    Lane lanes_[kLanes];
    // Kept to save allocations: the leaves a ray crosses when a resting Rigidbody is among them,
    // the sorter's paths, and Bullet's walking stack for the moving bodies' tree.
    std::vector<const btDbvtProxy*> crossed_;
    WalkOrder walkOrder_;
    btAlignedObjectArray<const btDbvtNode*> stack_;
};

} // namespace backends

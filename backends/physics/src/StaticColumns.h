#pragma once

#include "BroadphaseRay.h"
#include "ColumnGrid.h"
#include "PhysicsImpl.h"

#include <cstdint>
#include <vector>

namespace backends {

// Rays that keep to one column of the city (a probe straight down, however long) cast among the
// static colliders of that column instead of through the whole broadphase, with the same answer to
// the bit.
//
// A ray straight down from above the city goes through every node of the resting tree whose box
// stands over its point, and the city's tree has many: the ground, the long roads and the pavements
// make its upper boxes overlap. Here every static and trigger body in the broadphase is kept in
// columns (ColumnGrid), made again when any of them came, went or moved
// (`BulletPhysics::Impl::staticsVersion`) and then kept still from one ray to the next (until then
// rays go through the whole broadphase). A ray is then cast as Bullet's ray test casts it (see
// BroadphaseRay): the moving bodies' tree walked by Bullet itself, then of the resting tree the
// column's statics and the resting Rigidbodies whose leaves the ray crosses, given to the callback in
// the order Bullet's walk of the tree as it stands would give them.
class StaticColumns {
public:
    // Casts `from`-`to` as btCollisionWorld::rayTest would and says true, or does nothing and says
    // false when the ray doesn't keep to one column or the columns are out of date.
    bool rayTest(BulletPhysics::Impl& physics, const btVector3& from, const btVector3& to,
                 btCollisionWorld::RayResultCallback& callback);

private:
    void gather(const BulletPhysics::Impl& physics);

    std::vector<const btDbvtProxy*> statics_; // in the order of the physics's bodies
    ColumnGrid columns_;
    std::uint64_t version_ = 0;
    bool gathered_ = false;
    // The count of static changes a ray last found the columns out of date with.
    std::uint64_t seenVersion_ = 0;
    bool changeSeen_ = false;
    // Kept to save allocations.
    std::vector<const btDbvtProxy*> crossed_;
    WalkOrder walkOrder_;
    btAlignedObjectArray<const btDbvtNode*> stack_;
};

} // namespace backends

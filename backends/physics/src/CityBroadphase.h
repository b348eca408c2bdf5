#pragma once

#include "backends/physics/BulletPhysics.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <vector>

namespace backends {

class NearbyStatics;

// Bullet's broadphase, with one shortcut for a body that keeps the statics near it (the bus). Each
// time such a body moves out of its box in the tree of moving bodies, Bullet looks through the
// resting tree for every box the body now overlaps, to make pairs with them, and near the ground
// that walk goes through hundreds of a city's boxes. Here those boxes come from the statics near the
// body, in the order Bullet's walk would reach them, and everything else is done as Bullet's own
// setAabb does it, step by step: the same pairs, made in the same order, with the same counts kept.
// Any other proxy, or one its neighbourhood cannot answer for, goes to Bullet's own setAabb.
class CityBroadphase final : public btDbvtBroadphase {
public:
    // The physics whose bodies the neighbourhoods are gathered from.
    void setPhysics(const BulletPhysics::Impl& physics) { physics_ = &physics; }
    void watch(const btCollisionObject& object, NearbyStatics& nearby);
    void unwatch(const btCollisionObject& object);

    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;

private:
    struct Watch {
        const btCollisionObject* object = nullptr;
        NearbyStatics* nearby = nullptr;
    };

    const BulletPhysics::Impl* physics_ = nullptr;
    std::vector<Watch> watched_;
    std::vector<const btDbvtProxy*> overlaps_;
};

} // namespace backends

/*
 * Component that describes a box-shaped obstacle and reports itself to the world's Navigation as
 * it is enabled and disabled; a world without Navigation is tolerated.
 */
#include "rl/nav/NavMeshObstacle.h"

#include "rl/GameObject.h"
#include "rl/nav/Navigation.h"

namespace rl {

void NavMeshObstacle::describe(ClassBuilder<NavMeshObstacle>& c) {
    c.field("center", &NavMeshObstacle::center)
        .field("size", &NavMeshObstacle::size)
        .field("useBoxCollider", &NavMeshObstacle::useBoxCollider);
}

// Needs an owning object, since gameObject() is dereferenced. Computed afresh on each call.
NavBox NavMeshObstacle::box() const {
    return NavBox::of(*gameObject(), center, size, useBoxCollider);
}

void NavMeshObstacle::OnEnable() {
    if (Navigation* navigation = Navigation::of(world())) {
        navigation->obstacleEnabled(*this);
    }
}

void NavMeshObstacle::OnDisable() {
    if (Navigation* navigation = Navigation::of(world())) {
        navigation->obstacleDisabled(*this);
    }
}

} // namespace rl

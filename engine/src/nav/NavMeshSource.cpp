/*
 * Component that describes a box of navigation source geometry and reports itself to the world's
 * Navigation as it is enabled and disabled, if there is one.
 */
#include "rl/nav/NavMeshSource.h"

#include "rl/GameObject.h"
#include "rl/nav/Navigation.h"

namespace rl {

void NavMeshSource::describe(ClassBuilder<NavMeshSource>& c) {
    c.field("center", &NavMeshSource::center)
        .field("size", &NavMeshSource::size)
        .field("useBoxCollider", &NavMeshSource::useBoxCollider);
}

// Needs an owning object, and reads the current fields on each call.
NavBox NavMeshSource::box() const {
    return NavBox::of(*gameObject(), center, size, useBoxCollider);
}

void NavMeshSource::OnEnable() {
    if (Navigation* navigation = Navigation::of(world())) {
        navigation->sourceEnabled(*this);
    }
}

void NavMeshSource::OnDisable() {
    if (Navigation* navigation = Navigation::of(world())) {
        navigation->sourceDisabled(*this);
    }
}

} // namespace rl

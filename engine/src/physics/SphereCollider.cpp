/*
 * Exposes the sphere's own fields to reflection.
 */
#include "rl/physics/SphereCollider.h"

namespace rl {

void SphereCollider::describe(ClassBuilder<SphereCollider>& c) {
    c.field("center", &SphereCollider::center).field("radius", &SphereCollider::radius);
}

} // namespace rl

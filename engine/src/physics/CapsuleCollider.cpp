/*
 * Exposes the capsule's own fields to reflection; the shared collider fields are described by
 * Collider.
 */
#include "rl/physics/CapsuleCollider.h"

namespace rl {

void CapsuleCollider::describe(ClassBuilder<CapsuleCollider>& c) {
    c.field("center", &CapsuleCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

} // namespace rl

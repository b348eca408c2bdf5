/*
 * Exposes the box's own fields to reflection.
 */
#include "rl/physics/BoxCollider.h"

namespace rl {

void BoxCollider::describe(ClassBuilder<BoxCollider>& c) {
    c.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

} // namespace rl

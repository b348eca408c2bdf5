#pragma once

#include "rl/physics/Collider.h"

namespace rl {

// A capsule along one of the object's axes (`direction` 0 = X, 1 = Y, 2 = Z): `height` end to end,
// caps included, and `radius`.
class CapsuleCollider final : public Collider {
public:
    Vec3 center{};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    static void describe(ClassBuilder<CapsuleCollider>& c);
    ColliderShape shape() const override { return ColliderShape::Capsule; }
};

} // namespace rl

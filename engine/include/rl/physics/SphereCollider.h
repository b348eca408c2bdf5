#pragma once

#include "rl/physics/Collider.h"

namespace rl {

// A ball of `radius` centred at `center`; the radius grows with the largest axis of the object's scale.
class SphereCollider final : public Collider {
public:
    Vec3 center{};
    float radius = 0.5f;

    static void describe(ClassBuilder<SphereCollider>& c);
    ColliderShape shape() const override { return ColliderShape::Sphere; }
};

} // namespace rl

#pragma once

#include "rl/physics/Collider.h"

namespace rl {

// A box of `size` (metres, before the object's scale) centred at `center` in the object's own space.
class BoxCollider final : public Collider {
public:
    Vec3 center{};
    Vec3 size{1, 1, 1};

    static void describe(ClassBuilder<BoxCollider>& c);
    ColliderShape shape() const override { return ColliderShape::Box; }
};

} // namespace rl

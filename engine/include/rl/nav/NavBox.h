#pragma once

#include "rl/Math.h"

#include <array>

namespace rl {

class GameObject;

// A box of `size` (metres, before the object's scale) centred at `center` in an object's own space:
// the shape of a walkable source or of an obstacle.
struct NavBox {
    Vec3 center{};
    Vec3 size{1, 1, 1};

    // The box of a navigation component: its own, or the object's BoxCollider's when `useBoxCollider`
    // is set and the object has one.
    static NavBox of(const GameObject& object, const Vec3& center, const Vec3& size, bool useBoxCollider);

    // Its eight corners in the world, through the object's place, turn and scale. Corner i has the
    // signs (x: bit 0, y: bit 1, z: bit 2; set = +).
    std::array<Vec3, 8> worldCorners(const GameObject& object) const;
};

} // namespace rl

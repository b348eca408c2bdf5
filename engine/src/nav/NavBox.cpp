/*
 * Picks the local-space box for a navigation component and turns it into eight world-space
 * corners.
 */
#include "rl/nav/NavBox.h"

#include "rl/GameObject.h"
#include "rl/physics/BoxCollider.h"

namespace rl {

// The collider's box wins only when asked for and present; otherwise the caller's center and size
// are used.
NavBox NavBox::of(const GameObject& object, const Vec3& center, const Vec3& size, bool useBoxCollider) {
    if (useBoxCollider) {
        if (const BoxCollider* collider = object.GetComponent<BoxCollider>()) {
            return {collider->center, collider->size};
        }
    }
    return {center, size};
}

std::array<Vec3, 8> NavBox::worldCorners(const GameObject& object) const {
    const Transform& t = object.transform();
    const Vec3 position = t.position();
    const Quat rotation = t.rotation();
    const Vec3 lossy = t.lossyScale();
    const Vec3 half = size * 0.5f;
    std::array<Vec3, 8> out;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Bits 0, 1 and 2 of i choose the sign on x, y and z: i = 5 gives +x, -y, +z.
        const Vec3 local{center.x + ((i & 1u) ? half.x : -half.x), center.y + ((i & 2u) ? half.y : -half.y),
                         center.z + ((i & 4u) ? half.z : -half.z)};
        // Scaling comes before rotation because the scale applies along the object's own axes.
        out[i] = position + rotation * scale(lossy, local);
    }
    return out;
}

} // namespace rl

#include "SurfaceHeights.h"

#include <algorithm>
#include <cmath>

namespace backends {

namespace {

// The faces of a box by corner index, in order around each face.
constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                              {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};

} // namespace

void SurfaceHeights::addBox(const std::array<rl::Vec3, 8>& corners, float maxSlope) {
    rl::Vec3 centre;
    for (const rl::Vec3& c : corners) {
        centre += c * 0.125f;
    }
    const float minUp = std::cos(maxSlope * rl::kDeg2Rad);
    Top top{};
    bool have = false;
    for (const auto& face : kFaces) {
        Top t{};
        for (std::size_t i = 0; i < 4; ++i) {
            t.corners[i] = corners[static_cast<std::size_t>(face[i])];
        }
        rl::Vec3 n = rl::cross(t.corners[1] - t.corners[0], t.corners[2] - t.corners[0]).normalized();
        const float out = rl::dot(n, (t.corners[0] + t.corners[2]) * 0.5f - centre);
        if (out < 0 || (out == 0 && n.y < 0)) { // a box flat along y has both faces up
            n = -n;
        }
        if (n.y >= minUp && (!have || n.y > top.normal.y)) {
            t.normal = n;
            top = t;
            have = true;
        }
    }
    if (!have) {
        return;
    }
    top.minX = top.maxX = top.corners[0].x;
    top.minZ = top.maxZ = top.corners[0].z;
    for (const rl::Vec3& c : top.corners) {
        top.minX = std::min(top.minX, c.x);
        top.maxX = std::max(top.maxX, c.x);
        top.minZ = std::min(top.minZ, c.z);
        top.maxZ = std::max(top.maxZ, c.z);
    }
    tops_.push_back(top);
}

std::optional<float> SurfaceHeights::heightAt(const rl::Vec3& p, float reach) const {
    std::optional<float> found;
    constexpr float kEdge = 1e-4f; // a point on a shared edge belongs to both tops
    for (const Top& t : tops_) {
        if (p.x < t.minX - kEdge || p.x > t.maxX + kEdge || p.z < t.minZ - kEdge || p.z > t.maxZ + kEdge) {
            continue;
        }
        // Inside the face seen from above: on the same side of all four edges.
        int sides = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const rl::Vec3& a = t.corners[i];
            const rl::Vec3& b = t.corners[(i + 1) % 4];
            const float turn = (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
            const float length = std::abs(b.x - a.x) + std::abs(b.z - a.z);
            if (turn > kEdge * length) {
                sides |= 1;
            } else if (turn < -kEdge * length) {
                sides |= 2;
            }
        }
        if (sides == 3) {
            continue;
        }
        // The face's plane at (p.x, p.z).
        const rl::Vec3& o = t.corners[0];
        const float y = o.y - (t.normal.x * (p.x - o.x) + t.normal.z * (p.z - o.z)) / t.normal.y;
        if (std::abs(y - p.y) <= reach && (!found || y > *found)) {
            found = y;
        }
    }
    return found;
}

} // namespace backends

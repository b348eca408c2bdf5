#pragma once

#include "rl/Math.h"

#include <array>
#include <optional>
#include <vector>

namespace backends {

// The exact heights of the walkable tops of the source boxes. Recast's surface is only as exact as
// its grid, and rounds a road's edge up to the kerb beside it; agents and path corners take their
// height from here instead, so that feet stand on the top they stand on.
class SurfaceHeights {
public:
    // A box by its eight corners (corner i: x sign in bit 0, y in bit 1, z in bit 2). Only a top that
    // is no steeper than `maxSlope` degrees counts.
    void addBox(const std::array<rl::Vec3, 8>& corners, float maxSlope);
    void clear() { tops_.clear(); }

    // The highest top over (p.x, p.z) within `reach` metres above or below p.y; none when no top is.
    std::optional<float> heightAt(const rl::Vec3& p, float reach) const;

private:
    struct Top {
        std::array<rl::Vec3, 4> corners; // in order around the face
        rl::Vec3 normal;                 // unit, pointing up
        float minX, maxX, minZ, maxZ;
    };
    std::vector<Top> tops_;
};

} // namespace backends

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
    void clear() {
        tops_.clear();
        indexed_ = false;
    }

    // The highest top over (p.x, p.z) within `reach` metres above or below p.y; none when no top is.
    std::optional<float> heightAt(const rl::Vec3& p, float reach) const;
    // The same, looking at every top in turn instead of those over the point's square of the grid:
    // what heightAt must give, bit for bit.
    std::optional<float> heightAtEveryTop(const rl::Vec3& p, float reach) const;

private:
    struct Top {
        std::array<rl::Vec3, 4> corners; // in order around the face
        rl::Vec3 normal;                 // unit, pointing up
        float minX, maxX, minZ, maxZ;
    };
    std::vector<Top> tops_;
    // The top's height over p into `found`, if it is over p, within reach and higher than `found`.
    static void consider(const Top& t, const rl::Vec3& p, float reach, std::optional<float>& found);

    // Which tops lie over each square of a grid on x and z, in the order they came: a point is looked
    // for only among the tops over its square, which are all the tops whose outline, widened by the
    // edge's tolerance, can hold it. Tops over many squares are kept apart and looked at for every
    // point. Made at the first query after the tops changed.
    void index() const;
    mutable std::vector<std::vector<std::size_t>> cells_;
    mutable std::vector<std::size_t> wide_;
    mutable bool indexed_ = false;
    mutable float originX_ = 0, originZ_ = 0, cellX_ = 1, cellZ_ = 1;
    mutable int columns_ = 0, rows_ = 0;
};

} // namespace backends

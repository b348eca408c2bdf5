#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace backends {

// Leaves of the broadphase sorted into square columns by the ground plan of their boxes (X and Z), so
// that a ray that keeps to one column (a probe straight down, however long) needs to test only the
// leaves of that column, not every leaf of the city.
//
// A leaf goes into every column its box reaches within `kMargin` (1 m), or into the wide list that
// every column shares when that is more than a few hundred; a ray is answered by a column
// when the ground plan of its ends' box lies within the column widened by `kReach` (0.5 m). A leaf
// left out of that column is then more than half a metre away from the ray's box along X or Z, and
// Bullet's test of the leaf's box against the ray (btRayAabb2) can't pass: along that axis the ray's
// stretch inside the box's slab lies wholly before the ray's start or beyond its end, by far more
// than a float's rounding. So the column's leaves that pass the test are the same as all leaves that
// pass it. A leaf's box here is the proxy's own (`m_aabbMin`, `m_aabbMax`), which is its leaf's box in
// the resting tree; the grid must be built again when a leaf's box changes.
class ColumnGrid {
public:
    static constexpr btScalar kMargin = 1;
    static constexpr btScalar kReach = 0.5;

    // Columns of side at least `cell` over the ground plan of low-high, at most `maxSide` a side;
    // entries are indexes into `proxies`, ascending in every column and in wide().
    void build(const std::vector<const btDbvtProxy*>& proxies, const btVector3& low, const btVector3& high,
               btScalar cell, int maxSide);
    void clear();
    bool built() const { return countX_ > 0; }

    // Leaves whose boxes reach more than a few hundred columns (the ground, long roads) are kept once
    // here instead of in each column: they belong to every column.
    const std::vector<std::uint32_t>& wide() const { return wide_; }

    // The column that answers for a ray whose ends span low-high, or null (it and wide() together).
    const std::vector<std::uint32_t>* column(const btVector3& low, const btVector3& high) const {
        const btScalar fx = (low.x() - originX_) * perCell_;
        const btScalar fz = (low.z() - originZ_) * perCell_;
        // Outside the grid (or not a number): the edge columns don't hold what lies beyond.
        if (!(fx >= 0 && fz >= 0 && fx < static_cast<btScalar>(countX_) &&
              fz < static_cast<btScalar>(countZ_))) {
            return nullptr;
        }
        const int x = static_cast<int>(fx);
        const int z = static_cast<int>(fz);
        // The column's own edges, widened by kReach: the ray's box must keep within them.
        const btScalar x0 = originX_ + cell_ * static_cast<btScalar>(x);
        const btScalar z0 = originZ_ + cell_ * static_cast<btScalar>(z);
        if (!(low.x() >= x0 - kReach && high.x() <= x0 + cell_ + kReach && low.z() >= z0 - kReach &&
              high.z() <= z0 + cell_ + kReach)) {
            return nullptr;
        }
        return &columns_[index(x, z)];
    }

private:
    // The column's index along one axis of a coordinate, clamped to the grid (-1 for NaN).
    int cellAlong(btScalar v, int axis) const;
    std::size_t index(int x, int z) const {
        return static_cast<std::size_t>(z) * static_cast<std::size_t>(countX_) + static_cast<std::size_t>(x);
    }

    btScalar originX_ = 0;
    btScalar originZ_ = 0;
    btScalar cell_ = 1;
    btScalar perCell_ = 1;
    int countX_ = 0;
    int countZ_ = 0;
    std::vector<std::vector<std::uint32_t>> columns_;
    std::vector<std::uint32_t> wide_;
};

} // namespace backends

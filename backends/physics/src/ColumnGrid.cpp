/*
 * Sorts broadphase boxes into a flat grid of columns over X and Z, ignoring height. Columns hold
 * indexes into the list given to build, so they mean something only beside that same list. Boxes
 * covering too many columns go into a separate wide list, which a lookup must read as well.
 */
#include "ColumnGrid.h"

#include <algorithm>
#include <cmath>

namespace backends {

namespace {
// A leaf reaching more columns than this is kept in the wide list.
constexpr int kWide = 256;
} // namespace

// Columns are emptied rather than freed, so a rebuild reuses their storage; the zero counts mark
// the grid as empty.
void ColumnGrid::clear() {
    for (auto& c : columns_) {
        c.clear();
    }
    wide_.clear();
    countX_ = 0;
    countZ_ = 0;
}

int ColumnGrid::cellAlong(btScalar v, int axis) const {
    const btScalar origin = axis == 0 ? originX_ : originZ_;
    const int count = axis == 0 ? countX_ : countZ_;
    const btScalar f = std::floor((v - origin) / cell_);
    // Catches negatives and NaN together: a place before the origin clamps to column 0, NaN gives
    // -1. With origin 10, cell 5 and 4 columns, 22 gives 2 and 40 gives 3.
    if (!(f >= 0)) {
        return f < 0 ? 0 : -1;
    }
    return f >= static_cast<btScalar>(count) ? count - 1 : static_cast<int>(f);
}

void ColumnGrid::build(const std::vector<const btDbvtProxy*>& proxies, const btVector3& low,
                       const btVector3& high, btScalar cell, int maxSide) {
    clear();
    const btScalar width = std::max(high.x() - low.x(), high.z() - low.z());
    if (!(width >= 0) || !std::isfinite(width) || cell <= 0 || maxSide < 1) {
        return;
    }
    // Cells grow when the area is too big for maxSide: 1024 across with at most 64 a side makes
    // cells of 8 into 16.
    cell_ = std::max(cell, width / static_cast<btScalar>(maxSide));
    perCell_ = 1 / cell_;
    originX_ = low.x();
    originZ_ = low.z();
    countX_ = std::clamp(static_cast<int>(std::ceil((high.x() - low.x()) / cell_)), 1, maxSide);
    countZ_ = std::clamp(static_cast<int>(std::ceil((high.z() - low.z()) / cell_)), 1, maxSide);
    columns_.resize(static_cast<std::size_t>(countX_) * static_cast<std::size_t>(countZ_));
    for (std::size_t i = 0; i < proxies.size(); ++i) {
        const btDbvtProxy* p = proxies[i];
        const int x0 = cellAlong(p->m_aabbMin.x() - kMargin, 0);
        const int x1 = cellAlong(p->m_aabbMax.x() + kMargin, 0);
        const int z0 = cellAlong(p->m_aabbMin.z() - kMargin, 1);
        const int z1 = cellAlong(p->m_aabbMax.z() + kMargin, 1);
        // A box that is not a number along X or Z belongs everywhere: along Z Bullet's test lets it pass.
        const bool everywhere = x0 < 0 || x1 < 0 || z0 < 0 || z1 < 0;
        // For example, 20 by 12 columns (240) are filled one by one, while 20 by 13 (260) go to
        // the wide list.
        if (everywhere || (x1 - x0 + 1) * (z1 - z0 + 1) > kWide) {
            wide_.push_back(static_cast<std::uint32_t>(i));
            continue;
        }
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                // Indexes rise within a column, keeping the list's order, but one box can stand in
                // several columns.
                columns_[index(x, z)].push_back(static_cast<std::uint32_t>(i));
            }
        }
    }
}

} // namespace backends

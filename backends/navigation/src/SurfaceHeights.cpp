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
    indexed_ = false;
}

namespace {

constexpr float kEdge = 1e-4f; // a point on a shared edge belongs to both tops
constexpr float kCell = 8.0f;  // metres
constexpr float kMostSquares = 256.0f;
constexpr int kMostSquaresPerTop = 64;

} // namespace

void SurfaceHeights::index() const {
    indexed_ = true;
    cells_.clear();
    wide_.clear();
    columns_ = rows_ = 0;
    if (tops_.empty()) {
        return;
    }
    float minX = tops_[0].minX - kEdge, maxX = tops_[0].maxX + kEdge;
    float minZ = tops_[0].minZ - kEdge, maxZ = tops_[0].maxZ + kEdge;
    for (const Top& t : tops_) {
        minX = std::min(minX, t.minX - kEdge);
        maxX = std::max(maxX, t.maxX + kEdge);
        minZ = std::min(minZ, t.minZ - kEdge);
        maxZ = std::max(maxZ, t.maxZ + kEdge);
    }
    // Squares of 8 m, or larger for a very large surface: at most some 256 x 256 of them.
    originX_ = minX;
    originZ_ = minZ;
    cellX_ = std::max(kCell, (maxX - minX) / kMostSquares);
    cellZ_ = std::max(kCell, (maxZ - minZ) / kMostSquares);
    columns_ = static_cast<int>(std::floor((maxX - originX_) / cellX_)) + 1;
    rows_ = static_cast<int>(std::floor((maxZ - originZ_) / cellZ_)) + 1;
    cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
    // A square is found by rounding down (x - origin) / size, which never decreases as x grows: a point
    // within a top's widened outline falls in one of the squares its corners fall in or between.
    for (std::size_t i = 0; i < tops_.size(); ++i) {
        const Top& t = tops_[i];
        const int c0 = static_cast<int>(std::floor((t.minX - kEdge - originX_) / cellX_));
        const int c1 =
            std::min(static_cast<int>(std::floor((t.maxX + kEdge - originX_) / cellX_)), columns_ - 1);
        const int r0 = static_cast<int>(std::floor((t.minZ - kEdge - originZ_) / cellZ_));
        const int r1 =
            std::min(static_cast<int>(std::floor((t.maxZ + kEdge - originZ_) / cellZ_)), rows_ - 1);
        if ((c1 - c0 + 1) * (r1 - r0 + 1) > kMostSquaresPerTop) {
            wide_.push_back(i);
            continue;
        }
        for (int r = std::max(r0, 0); r <= r1; ++r) {
            for (int c = std::max(c0, 0); c <= c1; ++c) {
                cells_[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) +
                       static_cast<std::size_t>(c)]
                    .push_back(i);
            }
        }
    }
}

void SurfaceHeights::consider(const Top& t, const rl::Vec3& p, float reach, std::optional<float>& found) {
    if (p.x < t.minX - kEdge || p.x > t.maxX + kEdge || p.z < t.minZ - kEdge || p.z > t.maxZ + kEdge) {
        return;
    }
    // Inside the face seen from above: on the same side of all four edges.
    int sides = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const rl::Vec3& a = t.corners[k];
        const rl::Vec3& b = t.corners[(k + 1) % 4];
        const float turn = (b.x - a.x) * (p.z - a.z) - (b.z - a.z) * (p.x - a.x);
        const float length = std::abs(b.x - a.x) + std::abs(b.z - a.z);
        if (turn > kEdge * length) {
            sides |= 1;
        } else if (turn < -kEdge * length) {
            sides |= 2;
        }
    }
    if (sides == 3) {
        return;
    }
    // The face's plane at (p.x, p.z).
    const rl::Vec3& o = t.corners[0];
    const float y = o.y - (t.normal.x * (p.x - o.x) + t.normal.z * (p.z - o.z)) / t.normal.y;
    if (std::abs(y - p.y) <= reach && (!found || y > *found)) {
        found = y;
    }
}

std::optional<float> SurfaceHeights::heightAtEveryTop(const rl::Vec3& p, float reach) const {
    std::optional<float> found;
    for (const Top& t : tops_) {
        consider(t, p, reach, found);
    }
    return found;
}

std::optional<float> SurfaceHeights::heightAt(const rl::Vec3& p, float reach) const {
    std::optional<float> found;
    // A point that is not finite is over no top (its height is not a number, or it is beyond every
    // outline).
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || tops_.empty()) {
        return found;
    }
    if (!indexed_) {
        index();
    }
    const float c = std::floor((p.x - originX_) / cellX_);
    const float r = std::floor((p.z - originZ_) / cellZ_);
    static const std::vector<std::size_t> none;
    const std::vector<std::size_t>& square =
        c < 0 || r < 0 || c >= static_cast<float>(columns_) || r >= static_cast<float>(rows_)
            ? none
            : cells_[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) +
                     static_cast<std::size_t>(c)];
    // The tops in the order they came (the highest is kept, and of two tops at +0 and -0 the first).
    std::size_t inSquare = 0;
    std::size_t inWide = 0;
    while (inSquare < square.size() || inWide < wide_.size()) {
        const std::size_t i =
            inWide >= wide_.size() || (inSquare < square.size() && square[inSquare] < wide_[inWide])
                ? square[inSquare++]
                : wide_[inWide++];
        consider(tops_[i], p, reach, found);
    }
    return found;
}

} // namespace backends

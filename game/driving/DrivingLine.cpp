/*
 * Measures a route line on the ground: distances gives each point's running length, project finds
 * where along the line a position lies, and pointAt turns a length back into a position and
 * heading. The two ordered variants narrow the search by binary search and then share the same
 * loop, projectOver, with project. Piece k joins point k - 1 to point k, so pieces are numbered
 * from 1. The along list must belong to the same line, and apart from project the searches need it
 * sorted.
 */
#include "driving/DrivingLine.h"

#include "rl/GameObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

void DrivingLine::describe(rl::ClassBuilder<DrivingLine>& c) {
    c.field("points", &DrivingLine::points).field("speeds", &DrivingLine::speeds);
}

std::vector<rl::Vec3> DrivingLine::worldPoints() const {
    std::vector<rl::Vec3> out;
    out.reserve(points.size());
    for (const rl::Vec3& p : points) {
        out.push_back(transform().transformPoint(p));
    }
    return out;
}

// Height is left out: from (0,0,0) to (3,5,4) adds 5, the root of 9 + 16. The result has one entry
// per point and starts at 0.
std::vector<float> DrivingLine::distances(const std::vector<rl::Vec3>& line) {
    std::vector<float> out;
    out.reserve(line.size());
    float s = 0;
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (k > 0) {
            const rl::Vec3 d = line[k] - line[k - 1];
            s += std::sqrt(d.x * d.x + d.z * d.z);
        }
        out.push_back(s);
    }
    return out;
}

namespace {
// Where along the line the point of piece k (from point k - 1 to point k) nearest to p lies, unclamped
// to any window, and the square of p's ground distance from it.
inline void pieceOf(const std::vector<rl::Vec3>& line, const std::vector<float>& along, const rl::Vec3& p,
                    std::size_t k, float& s, float& d2) {
    const rl::Vec3 a = line[k - 1];
    const rl::Vec3 ab = line[k] - a;
    const float len2 = ab.x * ab.x + ab.z * ab.z;
    // With a at (0,0), the next point at (10,0) and p at (4,3) in x and z, u is 40 / 100 = 0.4; if
    // the piece runs from 20 to 30 along the line, s is 24 and d2 is 9. Two points at the same
    // place give len2 = 0, and u stays 0 instead of dividing by zero.
    float u = len2 > 0 ? ((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / len2 : 0.0f;
    u = std::clamp(u, 0.0f, 1.0f);
    s = along[k - 1] + (along[k] - along[k - 1]) * u;
    const float dx = p.x - (a.x + ab.x * u);
    const float dz = p.z - (a.z + ab.z * u);
    d2 = dx * dx + dz * dz;
}

// DrivingLine::project over the pieces of the line that end at points first to last - 1, each piece
// from `piece` (pieceOf, or what it gave before).
template <class Piece>
float projectOver(const std::vector<float>& along, float from, float to, float* offset, std::size_t first,
                  std::size_t last, Piece piece) {
    float best = std::numeric_limits<float>::max();
    float bestS = from;
    for (std::size_t k = first; k < last; ++k) {
        if (along[k] < from || along[k - 1] > to) {
            continue;
        }
        float s = 0;
        float d2 = 0;
        piece(k, s, d2);
        // A piece whose nearest point falls outside the window is dropped, not clamped to the
        // window's edge.
        if (s < from || s > to) {
            continue;
        }
        // The strict comparison keeps the earlier piece when two are equally near.
        if (d2 < best) {
            best = d2;
            bestS = s;
        }
    }
    // If no piece qualified, the caller gets `from` back and the float maximum as the offset,
    // which tells this case from a real hit.
    if (offset) {
        *offset = best == std::numeric_limits<float>::max() ? best : std::sqrt(best);
    }
    return bestS;
}

float projectOver(const std::vector<rl::Vec3>& line, const std::vector<float>& along, const rl::Vec3& p,
                  float from, float to, float* offset, std::size_t first, std::size_t last) {
    return projectOver(along, from, to, offset, first, last,
                       [&](std::size_t k, float& s, float& d2) { pieceOf(line, along, p, k, s, d2); });
}

// The pieces projectOrdered looks at for a window: those from `first` up to `last`.
void windowOf(const std::vector<float>& along, std::size_t n, float from, float to, std::size_t& first,
              std::size_t& last) {
    // With along = 0, 10, 20, 30 and a window of 12 to 18, the first end at or beyond 12 is point
    // 2 and the first point beyond 18 is also 2, so first is 2 and last is 3: only the piece from
    // 10 to 20 is looked at. The second search leaves out the last point, so last never exceeds n.
    const auto begin = along.begin() + 1;
    const auto end = along.begin() + static_cast<std::ptrdiff_t>(n);
    first = static_cast<std::size_t>(std::lower_bound(begin, end, from) - along.begin());
    // The first piece to begin after `to` is the one after the first point beyond it.
    last = static_cast<std::size_t>(std::upper_bound(along.begin(), end - 1, to) - along.begin()) + 1;
    // A window beyond the line's end, or with `from` above `to`, becomes an empty range here.
    last = std::max(first, last);
}
} // namespace

float DrivingLine::project(const std::vector<rl::Vec3>& line, const std::vector<float>& along,
                           const rl::Vec3& p, float from, float to, float* offset) {
    // Indexes along for every point of line, so along must be at least as long.
    return projectOver(line, along, p, from, to, offset, 1, line.size());
}

bool DrivingLine::ordered(const std::vector<float>& along) {
    // Finiteness is tested first because NaN breaks the ordering that the sort check relies on. An
    // empty list passes.
    return std::all_of(along.begin(), along.end(), [](float d) { return std::isfinite(d); }) &&
           std::is_sorted(along.begin(), along.end());
}

float DrivingLine::projectOrdered(const std::vector<rl::Vec3>& line, const std::vector<float>& along,
                                  const rl::Vec3& p, float from, float to, float* offset) {
    // The pieces that end before `from` come first and those that begin after `to` last: project
    // passes over both, so they need no look.
    const std::size_t n = std::min(line.size(), along.size());
    // Fewer than two points make no piece, and windowOf needs at least one to form its iterators.
    if (n < 2) {
        return projectOver(line, along, p, from, to, offset, 1, n);
    }
    std::size_t first = 0;
    std::size_t last = 0;
    windowOf(along, n, from, to, first, last);
    return projectOver(line, along, p, from, to, offset, first, last);
}

void DrivingLine::piecesFor(const std::vector<rl::Vec3>& line, const std::vector<float>& along,
                            const rl::Vec3& p, Pieces& out) {
    const std::size_t n = std::min(line.size(), along.size());
    // Slot 0 stays zero and unused, so that index k means piece k here as in the search loop.
    out.s.assign(n, 0.0f);
    out.d2.assign(n, 0.0f);
    for (std::size_t k = 1; k < n; ++k) {
        pieceOf(line, along, p, k, out.s[k], out.d2[k]);
    }
}

// The pieces must come from piecesFor with this same along list; they hold for one position only
// and go stale when it moves.
float DrivingLine::projectOrderedOver(const std::vector<float>& along, const Pieces& pieces, float from,
                                      float to, float* offset) {
    const std::size_t n = std::min(pieces.s.size(), along.size());
    const auto piece = [&](std::size_t k, float& s, float& d2) {
        s = pieces.s[k];
        d2 = pieces.d2[k];
    };
    if (n < 2) {
        return projectOver(along, from, to, offset, 1, n, piece);
    }
    std::size_t first = 0;
    std::size_t last = 0;
    windowOf(along, n, from, to, first, last);
    return projectOver(along, from, to, offset, first, last, piece);
}

// An empty line gives the zero point and leaves heading untouched.
rl::Vec3 DrivingLine::pointAt(const std::vector<rl::Vec3>& line, const std::vector<float>& along,
                              float distance, rl::Vec3* heading) {
    if (line.empty()) {
        return rl::Vec3::zero();
    }
    if (line.size() == 1) {
        if (heading) {
            *heading = rl::Vec3{0, 0, 1};
        }
        return line.front();
    }
    const auto it = std::lower_bound(along.begin(), along.end(), distance);
    // With along = 0, 10, 30, distance 15 picks k = 2 and u = 5 / 20 = 0.25. Distance 40 finds no
    // point, k is held at 2 and u at 1, which gives the last point.
    std::size_t k = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(it - along.begin(), 1, static_cast<std::ptrdiff_t>(line.size() - 1)));
    const float seg = along[k] - along[k - 1];
    const float u = seg > 0 ? std::clamp((distance - along[k - 1]) / seg, 0.0f, 1.0f) : 0.0f;
    const rl::Vec3 a = line[k - 1];
    const rl::Vec3 b = line[k];
    if (heading) {
        // The heading is flattened to the ground and made unit length, with +z when the piece has
        // no ground length; the returned point keeps its interpolated height.
        rl::Vec3 d = b - a;
        d.y = 0;
        const float n = std::sqrt(d.x * d.x + d.z * d.z);
        *heading = n > 0 ? d * (1.0f / n) : rl::Vec3{0, 0, 1};
    }
    return a + (b - a) * u;
}

} // namespace game

/*
 * Answers questions about the navigation surface: the nearest point on it, the path between two
 * points, and how far an agent still has to walk. Points found by Detour get their height
 * corrected by exact() before they are handed out. With `reuseKnownResults` on, answers are kept
 * under the exact bits of their inputs and the surface build count, so a rebuild makes them stale
 * without a separate clearing step. calculatePath and samplePosition call ensureSurface first; the
 * per-agent distance works on a corridor that takeCorridor must have copied before.
 */
#include "NavigationImpl.h"
#include "backends/navigation/RecastNavigation.h"
#include "rl/nav/NavMeshAgent.h"

#include <DetourCommon.h>
#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace backends {

namespace {

// A longer polygon path is cut off here; its last polygon is then not the asked one, so searchPath
// reports it as partial.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
// Smaller than the path search's limit, because a distance beyond this many corners is simply
// given as infinite.
constexpr int kMaxRemainingCorners = 64;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

} // namespace

bool RecastNavigation::Impl::nearest(const rl::Vec3& p, dtPolyRef& ref, rl::Vec3& out) const {
    const DtPoint extents(settings.searchExtents);
    return nearest(p, extents, ref, out);
}

// `ref` is 0 whenever this returns false. `out` may already have been overwritten by then, so
// callers must go by the return value.
bool RecastNavigation::Impl::nearest(const rl::Vec3& p, const float* extents, dtPolyRef& ref,
                                     rl::Vec3& out) const {
    ref = 0;
    if (!surface || !isFinite(p)) {
        return false;
    }
    float found[3];
    const dtStatus status = surface->query->findNearestPoly(DtPoint(p), extents, &filter, &ref, found);
    // Detour can succeed without finding a polygon, in which case it leaves the reference at 0, so
    // the status alone is not enough.
    if (dtStatusFailed(status) || ref == 0) {
        ref = 0;
        return false;
    }
    out = toVec3(found);
    // Detour clamps the search box into the surface's bounds, so a point well outside them still
    // finds a polygon: only a point inside the box counts.
    const rl::Vec3 gap = out - p;
    // Tested per axis and before exact(), so it judges the point Detour found, not the corrected
    // height. With extents of 2, 4, 2 and a point 10 beyond the surface's edge in x, the gap of 10
    // exceeds 2 and the result is dropped.
    if (std::abs(gap.x) > extents[0] || std::abs(gap.y) > extents[1] || std::abs(gap.z) > extents[2]) {
        ref = 0;
        return false;
    }
    out = exact(out);
    return true;
}

rl::Vec3 RecastNavigation::Impl::exact(const rl::Vec3& p) const {
    // The second argument grows with the climb and voxel settings: a maxClimb of 0.4 and a
    // cellHeight of 0.1 pass 0.6. Without an answer the point keeps the height it came with; x and
    // z never change.
    const std::optional<float> y = heights.heightAt(p, settings.maxClimb + 2 * settings.cellHeight);
    return y ? rl::Vec3{p.x, *y, p.z} : p;
}

float RecastNavigation::Impl::remainingAlong(const dtCrowdAgent& agent) const {
    const dtPathCorridor& corridor = agent.corridor;
    return remainingAlong(corridor.getPos(), corridor.getTarget(), corridor.getPath(),
                          corridor.getPathCount());
}

// Sums the straight pieces between the corners of the polygon path. From (0,0,0) over corners
// (0,0,0), (3,0,0) and (3,0,4) that is 0 + 3 + 4 = 7. With no surface, no polygons or a failed
// search it falls back to the direct distance, which ignores walls.
float RecastNavigation::Impl::remainingAlong(const float* pos, const float* target, const dtPolyRef* path,
                                             int count) const {
    const rl::Vec3 from = toVec3(pos);
    const rl::Vec3 to = toVec3(target);
    if (!surface || count == 0) {
        return rl::distance(from, to);
    }
    std::array<float, kMaxRemainingCorners * 3> verts{};
    std::array<unsigned char, kMaxRemainingCorners> flags{};
    std::array<dtPolyRef, kMaxRemainingCorners> refs{};
    int corners = 0;
    const dtStatus status = surface->query->findStraightPath(
        pos, target, path, count, verts.data(), flags.data(), refs.data(), &corners, kMaxRemainingCorners);
    if (dtStatusFailed(status) || corners == 0) {
        return rl::distance(from, to);
    }
    float total = 0;
    rl::Vec3 last = from;
    for (int i = 0; i < corners; ++i) {
        const rl::Vec3 corner = toVec3(&verts[static_cast<std::size_t>(i) * 3]);
        total += rl::distance(last, corner);
        last = corner;
    }
    // A full buffer whose last corner isn't flagged as the end means the path goes on, and the sum
    // so far would make the agent look closer than it is. A path that ends exactly on the 64th
    // corner still gets its real length.
    if (corners == kMaxRemainingCorners &&
        !(flags[static_cast<std::size_t>(corners - 1)] & DT_STRAIGHTPATH_END)) {
        return kInfinity;
    }
    return total;
}

namespace {

// Stricter than == for zeros: 0.0 and -0.0 count as different, which costs only a fresh search. A
// NaN with the same bits does match, where == never would.
bool sameBits(const float* a, const float* b, std::size_t n) {
    return std::memcmp(a, b, n * sizeof(float)) == 0;
}

} // namespace

rl::Vec3 RecastNavigation::Impl::exactOf(AgentRecord& record, const float* npos) {
    if (!settings.reuseKnownResults) {
        return exact(toVec3(npos));
    }
    // One build count covers both the kept height and the kept corridor, so whichever of exactOf
    // and takeCorridor runs first after a rebuild has to drop both. Clearing only its own part
    // would let the other pass off an old result as current.
    if (record.surfaceBuild != builds) {
        record.surfaceBuild = builds;
        record.hasExact = false;
        record.hasCorridor = false;
        record.hasRemaining = false;
    }
    if (!record.hasExact || !sameBits(record.exactIn, npos, 3)) {
        std::memcpy(record.exactIn, npos, sizeof(record.exactIn));
        record.exactOut = exact(toVec3(npos));
        record.hasExact = true;
    }
    return record.exactOut;
}

// Only compares and copies; the costly corner search waits for remainingOfCorridor. The copy is
// needed because the crowd goes on changing its own corridor, while the length asked for later
// must belong to this state.
bool RecastNavigation::Impl::takeCorridor(AgentRecord& record, const dtCrowdAgent& agent) {
    if (record.surfaceBuild != builds) {
        record.surfaceBuild = builds;
        record.hasExact = false;
        record.hasCorridor = false;
        record.hasRemaining = false;
    }
    // The length depends on nothing but the corridor's start, end and polygons (and the surface).
    const dtPathCorridor& corridor = agent.corridor;
    const auto count = static_cast<std::size_t>(std::max(corridor.getPathCount(), 0));
    // The size is compared before the polygons, so memcmp never reads past the kept list, and an
    // empty path skips it altogether.
    const bool same =
        record.hasCorridor && sameBits(record.remainingFrom, corridor.getPos(), 3) &&
        sameBits(record.remainingTo, corridor.getTarget(), 3) && record.remainingPath.size() == count &&
        (count == 0 ||
         std::memcmp(record.remainingPath.data(), corridor.getPath(), count * sizeof(dtPolyRef)) == 0);
    if (!same) {
        std::memcpy(record.remainingFrom, corridor.getPos(), sizeof(record.remainingFrom));
        std::memcpy(record.remainingTo, corridor.getTarget(), sizeof(record.remainingTo));
        record.remainingPath.assign(corridor.getPath(), corridor.getPath() + count);
        record.hasCorridor = true;
        // The old length belonged to the corridor just overwritten.
        record.hasRemaining = false;
    }
    return record.hasRemaining;
}

// Doesn't check the build count itself: it measures on whatever surface is current. It must
// therefore run while the surface the corridor was taken from still stands, which is what
// settleRemaining is for.
float RecastNavigation::Impl::remainingOfCorridor(AgentRecord& record) {
    if (!record.hasRemaining) {
        record.remaining =
            remainingAlong(record.remainingFrom, record.remainingTo, record.remainingPath.data(),
                           static_cast<int>(record.remainingPath.size()));
        record.hasRemaining = true;
    }
    return record.remaining;
}

void RecastNavigation::Impl::settleRemaining(AgentRecord& record) {
    rl::NavAgentState& state = record.agent->navState();
    if (state.remainingDeferred) {
        state.remainingDistance = remainingOfCorridor(record);
        // Cleared so that later readers take the stored number and don't measure the old corridor
        // on a new surface.
        state.remainingDeferred = false;
    }
}

// Leaves the agent's state marked as deferred; asking again is still cheap, since the record keeps
// the length after the first call. An agent without a record gets the distance in its state.
float RecastNavigation::agentRemainingDistance(const rl::NavMeshAgent& agent) {
    AgentRecord* record = impl_->find(agent);
    if (!record || !agent.navState().remainingDeferred) {
        return agent.navState().remainingDistance;
    }
    return impl_->remainingOfCorridor(*record);
}

// The filter's flags are part of the key because they decide which polygons may be found, so
// changing them forces a new search without a rebuild.
bool RecastNavigation::Impl::nearestEnd(const rl::Vec3& p, dtPolyRef& ref, rl::Vec3& out) {
    if (!settings.reuseKnownResults || !surface) {
        return nearest(p, ref, out);
    }
    const float at[3] = {p.x, p.y, p.z};
    const unsigned short include = filter.getIncludeFlags();
    const unsigned short exclude = filter.getExcludeFlags();
    for (std::size_t i = 0; i < knownEnds.size(); ++i) {
        const KnownEnd& known = knownEnds[i];
        if (known.surfaceBuild == builds && known.include == include && known.exclude == exclude &&
            sameBits(known.p, at, 3)) {
            // A hit protects its own slot by pointing the replacement at the other. Say start A is
            // in slot 0 and destination D in slot 1: a new start B misses and replaces A, D then
            // hits in slot 1 and sets the next one back to 0, so start C replaces B and D stays.
            knownEndNext = i == 0 ? 1 : 0;
#ifndef NDEBUG
            dtPolyRef freshRef = 0;
            rl::Vec3 fresh;
            const bool freshFound = nearest(p, freshRef, fresh);
            assert(freshFound == known.found &&
                   (!freshFound ||
                    (freshRef == known.ref && std::memcmp(&fresh, &known.out, sizeof(fresh)) == 0)) &&
                   "a kept end differs from a fresh one");
#endif
            ref = known.ref;
            out = known.out;
            return known.found;
        }
    }
    // The one asked about longer ago makes room (the bus's end moves on, the destination's stays).
    KnownEnd& known = knownEnds[static_cast<std::size_t>(knownEndNext)];
    knownEndNext = knownEndNext == 0 ? 1 : 0;
    // Failures are kept as well, so an end that lies off the surface isn't searched for on each
    // request.
    known.found = nearest(p, known.ref, known.out);
    known.surfaceBuild = builds;
    known.include = include;
    known.exclude = exclude;
    std::memcpy(known.p, at, sizeof(at));
    ref = known.ref;
    out = known.out;
    return known.found;
}

rl::Vec3 RecastNavigation::Impl::exactCorner(const rl::Vec3& p) {
    if (!settings.reuseKnownResults) {
        return exact(p);
    }
    const float at[3] = {p.x, p.y, p.z};
    std::uint32_t bits[3];
    std::memcpy(bits, at, sizeof(bits));
    // Each point has just one possible slot. The shift leaves the top 6 bits, 0 to 63, which
    // matches the 64 entries; a larger array would need a smaller shift to be used in full. Two
    // points sharing a slot overwrite each other, which costs a new lookup but never gives a wrong
    // height, as the full position is compared.
    const std::uint32_t mixed = (bits[0] * 0x9e3779b1u) ^ (bits[1] * 0x85ebca77u) ^ (bits[2] * 0xc2b2ae3du);
    KnownHeight& known = knownHeights[(mixed >> 26) % knownHeights.size()];
    if (known.surfaceBuild != builds || !sameBits(known.p, at, 3)) {
        known.surfaceBuild = builds;
        std::memcpy(known.p, at, sizeof(at));
        known.out = exact(p);
    }
#ifndef NDEBUG
    const rl::Vec3 fresh = exact(p);
    assert(std::memcmp(&known.out, &fresh, sizeof(fresh)) == 0 &&
           "a kept corner height differs from a fresh one");
#endif
    return known.out;
}

bool RecastNavigation::calculatePath(const rl::Vec3& from, const rl::Vec3& to, rl::NavPath& path) {
    Impl& d = *impl_;
    // Has to come before the build counts are compared, so that a remembered path is matched
    // against the surface that is now in place.
    d.ensureSurface();
    Impl::LastPath& last = d.lastPath;
    const float ends[6] = {from.x, from.y, from.z, to.x, to.y, to.z};
    if (d.settings.reuseKnownResults && last.asked && last.surfaceBuild == d.builds &&
        sameBits(last.ends, ends, 6)) {
        // The same question on the same surface: the search would find the same path again.
        path.status = last.path.status;
        path.corners.assign(last.path.corners.begin(), last.path.corners.end());
        return last.found;
    }
    // A failed search is remembered too: its emptied path and its false result are returned again
    // for the same ends.
    last.found = d.searchPath(from, to, path);
    last.asked = true;
    last.surfaceBuild = d.builds;
    std::memcpy(last.ends, ends, sizeof(ends));
    last.path.status = path.status;
    last.path.corners.assign(path.corners.begin(), path.corners.end());
    return last.found;
}

// Finds the polygons from start to end, then pulls a line through them to get the corners. The
// path is cleared first, so a false return leaves it without corners.
bool RecastNavigation::Impl::searchPath(const rl::Vec3& from, const rl::Vec3& to, rl::NavPath& path) {
    path.clear();
    Impl& d = *this;
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    rl::Vec3 start;
    rl::Vec3 end;
    if (!d.nearestEnd(from, startRef, start) || !d.nearestEnd(to, endRef, end)) {
        return false;
    }
    dtNavMeshQuery& query = *d.surface->query;
    // Null selects Detour's own query. Both searches fill the same buffers and report through the
    // same status bits, so the steps after them are shared.
    SurfaceSearch* flat = d.settings.flatPathSearch ? d.surface->search.get() : nullptr;
    std::vector<dtPolyRef>& polys = d.pathPolys;
    polys.resize(kMaxPathPolys);
    int npolys = 0;
    const dtStatus found = flat ? flat->findPath(startRef, endRef, DtPoint(start), DtPoint(end), d.filter,
                                                 polys.data(), &npolys, kMaxPathPolys)
                                : query.findPath(startRef, endRef, DtPoint(start), DtPoint(end), &d.filter,
                                                 polys.data(), &npolys, kMaxPathPolys);
    if (dtStatusFailed(found) || npolys == 0) {
        return false;
    }
    // The last polygon is checked as well as the status bit, so a path that stops short for
    // whatever reason counts as partial.
    const bool partial =
        dtStatusDetail(found, DT_PARTIAL_RESULT) || polys[static_cast<std::size_t>(npolys - 1)] != endRef;
    if (partial) {
        // The nearest reachable point to the asked end, on the last polygon reached.
        float closest[3];
        if (dtStatusSucceed(query.closestPointOnPoly(polys[static_cast<std::size_t>(npolys - 1)],
                                                     DtPoint(end), closest, nullptr))) {
            end = toVec3(closest);
        }
    }
    std::vector<float>& verts = d.cornerVerts;
    std::vector<unsigned char>& flags = d.cornerFlags;
    std::vector<dtPolyRef>& refs = d.cornerRefs;
    // Sized to the full limit, since the search writes through raw pointers; `count` tells how
    // many entries are valid.
    verts.resize(kMaxCorners * 3);
    flags.resize(kMaxCorners);
    refs.resize(kMaxCorners);
    int count = 0;
    const dtStatus straight =
        flat ? flat->findStraightPath(DtPoint(start), DtPoint(end), polys.data(), npolys, verts.data(),
                                      flags.data(), refs.data(), &count, kMaxCorners)
             : query.findStraightPath(DtPoint(start), DtPoint(end), polys.data(), npolys, verts.data(),
                                      flags.data(), refs.data(), &count, kMaxCorners);
    if (dtStatusFailed(straight) || count == 0) {
        return false;
    }
    path.corners.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Heights are corrected only now, after the corners are settled, so the correction can't
        // affect the route.
        path.corners.push_back(d.exactCorner(toVec3(&verts[static_cast<std::size_t>(i) * 3])));
    }
    // Running out of room for 256 corners also makes the path partial, even when the polygons
    // reached the end: the corners then stop before it.
    path.status = partial || dtStatusDetail(straight, DT_BUFFER_TOO_SMALL)
                      ? rl::NavMeshPathStatus::PathPartial
                      : rl::NavMeshPathStatus::PathComplete;
    return true;
}

bool RecastNavigation::samplePosition(const rl::Vec3& position, rl::NavHit& hit, float maxDistance) {
    hit = rl::NavHit();
    Impl& d = *impl_;
    d.ensureSurface();
    // Written as a negation so that NaN is refused along with negative distances. Zero and
    // infinity pass, the latter being capped below.
    if (!(maxDistance >= 0) || !isFinite(position)) {
        return false;
    }
    // No further than the surface reaches, however far the caller would look.
    const float reach = std::min(maxDistance, 1.0e5f);
    const float extents[3] = {reach, reach, reach};
    dtPolyRef ref = 0;
    rl::Vec3 found;
    if (!d.nearest(position, extents, ref, found)) {
        return false;
    }
    const float dist = rl::distance(position, found);
    // The search box reaches further at its corners than the asked radius. With a maxDistance of
    // 2, a point 1.9 away in both x and z lies inside the box but about 2.69 away, so it is
    // refused.
    if (dist > maxDistance) {
        return false;
    }
    hit.position = found;
    hit.distance = dist;
    hit.hit = true;
    return true;
}

} // namespace backends

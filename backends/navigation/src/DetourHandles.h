/*
 * Owns Detour's objects through unique_ptrs that release them with Detour's own free functions
 * rather than delete, and converts points between the game's vectors and Detour's float arrays.
 */
#pragma once

#include "rl/Math.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <cmath>
#include <memory>

namespace backends {

struct NavMeshFree {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshFree>;
using NavQueryPtr = std::unique_ptr<dtNavMeshQuery, NavMeshFree>;
using CrowdPtr = std::unique_ptr<dtCrowd, NavMeshFree>;

// Detour keeps points as float[3] in the same axes as the game (y up).
struct DtPoint {
    float v[3];
    explicit DtPoint(const rl::Vec3& p) : v{p.x, p.y, p.z} {}
    // The pointer leads into this object, so a temporary DtPoint serves only until the end of the
    // call it is passed to.
    operator const float*() const { return v; }
};
inline rl::Vec3 toVec3(const float* p) {
    return {p[0], p[1], p[2]};
}

inline bool isFinite(const rl::Vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

} // namespace backends

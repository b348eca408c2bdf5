#include "SurfaceBuilder.h"

#include "rl/Log.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <algorithm>
#include <cmath>
#include <string>

namespace backends {

namespace {

// The six faces of a box by corner index, each with the axis its outward side points along.
struct Face {
    int a, b, c, d;
    int inner; // a corner of the opposite face: outward is away from it
};
constexpr Face kFaces[6] = {
    {0, 2, 6, 4, 1}, {1, 3, 7, 5, 0}, // -x, +x
    {0, 1, 5, 4, 2}, {2, 3, 7, 6, 0}, // -y, +y
    {0, 1, 3, 2, 4}, {4, 5, 7, 6, 0}, // -z, +z
};

// Recast reports its failures through its context; they go to the game's log.
class LogContext final : public rcContext {
public:
    LogContext() : rcContext(true) {}

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) {
            rl::logError("Navigation: " + std::string(msg, static_cast<std::size_t>(std::max(len, 0))));
        }
    }
};

struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T> using RecastPtr = std::unique_ptr<T, RecastFree>;

// 2D convex hull (x, z) of points, counter-clockwise, by the monotone chain.
std::vector<rl::Vec3> hullXZ(std::vector<rl::Vec3> points) {
    std::sort(points.begin(), points.end(),
              [](const rl::Vec3& l, const rl::Vec3& r) { return l.x < r.x || (l.x == r.x && l.z < r.z); });
    auto turn = [](const rl::Vec3& o, const rl::Vec3& a, const rl::Vec3& b) {
        return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
    };
    std::vector<rl::Vec3> hull(2 * points.size());
    std::size_t k = 0;
    for (const rl::Vec3& p : points) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0) {
            --k;
        }
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) {
            --k;
        }
        hull[k++] = points[i];
    }
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

int toCells(float metres, float cell, bool up) {
    const float cells = metres / cell;
    return static_cast<int>(up ? std::ceil(cells) : std::floor(cells));
}

} // namespace

void SurfaceInput::addBox(const std::array<rl::Vec3, 8>& corners) {
    const int base = static_cast<int>(vertices.size() / 3);
    for (const rl::Vec3& c : corners) {
        vertices.insert(vertices.end(), {c.x, c.y, c.z});
    }
    for (const Face& f : kFaces) {
        const rl::Vec3 outward =
            corners[static_cast<std::size_t>(f.a)] - corners[static_cast<std::size_t>(f.inner)];
        // A box flat along an axis has its two faces there on one plane: both face up.
        const rl::Vec3 ref = outward.sqrLength() > 1e-12f ? outward : rl::Vec3::up();
        // A box's underside is never walked on, and leaving it out halves the grid work of the big
        // flat boxes a city stands on.
        if (ref.y < -0.7f * ref.length()) {
            continue;
        }
        const int quad[2][3] = {{f.a, f.b, f.c}, {f.a, f.c, f.d}};
        for (const auto& t : quad) {
            const rl::Vec3& p0 = corners[static_cast<std::size_t>(t[0])];
            const rl::Vec3& p1 = corners[static_cast<std::size_t>(t[1])];
            const rl::Vec3& p2 = corners[static_cast<std::size_t>(t[2])];
            // Recast takes a triangle's up side from its winding: wind it to face out of the box.
            const bool flip = rl::dot(rl::cross(p1 - p0, p2 - p0), ref) < 0;
            triangles.insert(triangles.end(),
                             {base + t[0], base + (flip ? t[2] : t[1]), base + (flip ? t[1] : t[2])});
        }
    }
}

void SurfaceInput::cutBox(const std::array<rl::Vec3, 8>& corners, float below) {
    Cut cut;
    cut.bottom = corners[0].y;
    cut.top = corners[0].y;
    for (const rl::Vec3& c : corners) {
        cut.bottom = std::min(cut.bottom, c.y);
        cut.top = std::max(cut.top, c.y);
    }
    cut.bottom -= below;
    for (const rl::Vec3& p : hullXZ({corners.begin(), corners.end()})) {
        cut.outline.insert(cut.outline.end(), {p.x, p.y, p.z});
    }
    if (cut.outline.size() >= 9) {
        cuts.push_back(std::move(cut));
    }
}

std::unique_ptr<Surface> buildSurface(const SurfaceInput& input, const NavigationSettings& s,
                                      std::vector<unsigned char>* keepData) {
    if (input.triangles.empty()) {
        return nullptr;
    }
    LogContext ctx;
    const int nverts = static_cast<int>(input.vertices.size() / 3);
    const int ntris = static_cast<int>(input.triangles.size() / 3);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = toCells(s.agentHeight, cfg.ch, true);
    cfg.walkableClimb = toCells(s.maxClimb, cfg.ch, false);
    cfg.walkableRadius = toCells(s.agentRadius, cfg.cs, true);
    cfg.maxEdgeLen = toCells(s.maxEdgeLength, cfg.cs, false);
    cfg.maxSimplificationError = s.maxEdgeError;
    cfg.minRegionArea = static_cast<int>(s.minRegionSize * s.minRegionSize);
    cfg.mergeRegionArea = static_cast<int>(s.mergeRegionSize * s.mergeRegionSize);
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // (Recast's detail step fails on large polygons without samples: at least one a cell.)
    cfg.detailSampleDist = cfg.cs * std::max(s.detailSampleDistance, 1.0f);
    cfg.detailSampleMaxError = std::max(s.detailSampleMaxError, 0.0f);
    rcCalcBounds(input.vertices.data(), nverts, cfg.bmin, cfg.bmax);
    // Recast rounds a top up to the next cell height above the grid's floor. A floor a hair above a
    // whole number of cell heights keeps tops on whole numbers (0, 0.1, 0.15 ...) where they are,
    // instead of a cell higher when the division comes out a hair above.
    cfg.bmin[1] = std::floor(cfg.bmin[1] / cfg.ch) * cfg.ch - cfg.ch + cfg.ch * 0.01f;
    // Room above the highest top, so that its spans have head room in the grid.
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        rl::logError("Navigation: no memory for a walkable grid of " + std::to_string(cfg.width) + " x " +
                     std::to_string(cfg.height) + " cells");
        return nullptr;
    }
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, input.vertices.data(), nverts,
                            input.triangles.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, input.vertices.data(), nverts, input.triangles.data(), areas.data(),
                              ntris, *solid, cfg.walkableClimb)) {
        return nullptr;
    }
    // No ledge filter: it would take a further cell off every pavement's edge, and the erosion below
    // keeps agents a radius away from drops already.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        return nullptr;
    }
    solid.reset();
    // Obstacles first, so that the erosion keeps agents a radius away from them as from walls.
    for (const SurfaceInput::Cut& cut : input.cuts) {
        rcMarkConvexPolyArea(&ctx, cut.outline.data(), static_cast<int>(cut.outline.size() / 3), cut.bottom,
                             cut.top, RC_NULL_AREA, *chf);
    }
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        return nullptr;
    }
    const bool regions = s.watershedRegions
                             ? rcBuildDistanceField(&ctx, *chf) &&
                                   rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)
                             : rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    if (!regions) {
        return nullptr;
    }
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        return nullptr;
    }
    RecastPtr<rcPolyMesh> polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys)) {
        return nullptr;
    }
    if (polys->npolys == 0) {
        return nullptr;
    }
    RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail ||
        !rcBuildPolyMeshDetail(&ctx, *polys, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
        return nullptr;
    }
    // One kind of ground: every walkable polygon may be walked.
    for (int i = 0; i < polys->npolys; ++i) {
        polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        rl::logError("Navigation: the walkable surface is too large for one piece (" +
                     std::to_string(polys->nverts) + " vertices)");
        return nullptr;
    }
    if (keepData) {
        keepData->assign(data, data + size);
    }
    return surfaceFromData(data, size);
}

std::unique_ptr<Surface> surfaceFromData(unsigned char* data, int size) {
    auto surface = std::make_unique<Surface>();
    surface->mesh.reset(dtAllocNavMesh());
    if (!surface->mesh || dtStatusFailed(surface->mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        rl::logError("Navigation: the walkable surface couldn't be set up");
        return nullptr;
    }
    surface->query.reset(dtAllocNavMeshQuery());
    if (!surface->query || dtStatusFailed(surface->query->init(surface->mesh.get(), 4096))) {
        rl::logError("Navigation: the path finder couldn't be set up");
        return nullptr;
    }
    surface->search = SurfaceSearch::of(*surface->query);
    const dtNavMesh& mesh = *surface->mesh;
    const dtMeshTile* tile = mesh.getTile(0);
    surface->polygons = tile && tile->header ? tile->header->polyCount : 0;
    return surface;
}

} // namespace backends

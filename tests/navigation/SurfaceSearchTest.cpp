// The path search on the flat copy of a surface against Detour's own, side by side: for thousands of
// questions on the shipped city surfaces and on small ones made to reach its corners (one polygon,
// an unreachable end, the node limit, excluded and dearer polygons, ends off the surface, short
// buffers), the corridor, the corner points by their bits, their flags and polygons, and the status
// are the same.
#include "SurfaceSearch.h"

#include "BakedSurfaces.h"
#include "SurfaceBuilder.h"
#include "backends/navigation/RecastNavigation.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/nav/NavMeshObstacle.h"
#include "rl/nav/NavMeshSource.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using backends::Surface;
using backends::SurfaceSearch;

constexpr int kMaxPath = 1024;   // what the game asks with
constexpr int kMaxCorners = 256; // ...

struct Question {
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    float start[3] = {};
    float end[3] = {};
};

std::string describe(const Question& q) {
    std::ostringstream out;
    out << "from " << q.startRef << " (" << q.start[0] << ", " << q.start[1] << ", " << q.start[2] << ") to "
        << q.endRef << " (" << q.end[0] << ", " << q.end[1] << ", " << q.end[2] << ")";
    return out.str();
}

bool sameBits(const float* a, const float* b, int n) {
    return std::memcmp(a, b, static_cast<std::size_t>(n) * sizeof(float)) == 0;
}

// One answer: the corridor and the corners with their statuses.
struct Answer {
    dtStatus found = 0;
    std::vector<dtPolyRef> polys;
    dtStatus straight = 0;
    std::vector<float> verts;
    std::vector<unsigned char> flags;
    std::vector<dtPolyRef> refs;
};

template <class FindPath, class FindStraight>
Answer answer(const Question& q, int maxPath, int maxCorners, FindPath findPath, FindStraight findStraight) {
    Answer a;
    a.polys.assign(static_cast<std::size_t>(maxPath), 0xdeadbeef);
    int n = -1;
    a.found = findPath(q, a.polys.data(), &n, maxPath);
    a.polys.resize(static_cast<std::size_t>(std::max(n, 0)));
    if (dtStatusFailed(a.found) || n <= 0) {
        return a;
    }
    a.verts.assign(static_cast<std::size_t>(maxCorners) * 3, -1.0f);
    a.flags.assign(static_cast<std::size_t>(maxCorners), 0xee);
    a.refs.assign(static_cast<std::size_t>(maxCorners), 0xdeadbeef);
    int count = -1;
    a.straight =
        findStraight(q, a.polys.data(), n, a.verts.data(), a.flags.data(), a.refs.data(), &count, maxCorners);
    count = std::max(count, 0);
    a.verts.resize(static_cast<std::size_t>(count) * 3);
    a.flags.resize(static_cast<std::size_t>(count));
    a.refs.resize(static_cast<std::size_t>(count));
    return a;
}

::testing::AssertionResult same(const Answer& detour, const Answer& flat) {
    if (detour.found != flat.found) {
        return ::testing::AssertionFailure()
               << "search status " << std::hex << flat.found << " instead of " << detour.found;
    }
    if (detour.polys != flat.polys) {
        return ::testing::AssertionFailure() << "corridor of " << flat.polys.size() << " polygons instead of "
                                             << detour.polys.size() << " or other polygons";
    }
    if (detour.straight != flat.straight) {
        return ::testing::AssertionFailure()
               << "corner status " << std::hex << flat.straight << " instead of " << detour.straight;
    }
    if (detour.verts.size() != flat.verts.size()) {
        return ::testing::AssertionFailure()
               << flat.flags.size() << " corners instead of " << detour.flags.size();
    }
    for (std::size_t i = 0; i < detour.verts.size(); ++i) {
        if (std::bit_cast<std::uint32_t>(detour.verts[i]) != std::bit_cast<std::uint32_t>(flat.verts[i])) {
            return ::testing::AssertionFailure() << "corner " << i / 3 << " axis " << i % 3 << " is "
                                                 << flat.verts[i] << " instead of " << detour.verts[i];
        }
    }
    if (detour.flags != flat.flags || detour.refs != flat.refs) {
        return ::testing::AssertionFailure() << "other corner flags or polygons";
    }
    return ::testing::AssertionSuccess();
}

// Detour's query and the flat copy of its surface.
struct SideBySide {
    dtNavMesh& mesh;
    dtNavMeshQuery& query;
    std::unique_ptr<SurfaceSearch> flat;
    dtQueryFilter filter;

    SideBySide(dtNavMesh& m, dtNavMeshQuery& q) : mesh(m), query(q), flat(SurfaceSearch::of(q)) {}

    ::testing::AssertionResult ask(const Question& q, int maxPath = kMaxPath, int maxCorners = kMaxCorners) {
        const Answer detour = answer(
            q, maxPath, maxCorners,
            [&](const Question& w, dtPolyRef* path, int* n, int max) {
                return query.findPath(w.startRef, w.endRef, w.start, w.end, &filter, path, n, max);
            },
            [&](const Question& w, const dtPolyRef* path, int n, float* v, unsigned char* f, dtPolyRef* r,
                int* c,
                int max) { return query.findStraightPath(w.start, w.end, path, n, v, f, r, c, max); });
        const Answer ours = answer(
            q, maxPath, maxCorners,
            [&](const Question& w, dtPolyRef* path, int* n, int max) {
                return flat->findPath(w.startRef, w.endRef, w.start, w.end, filter, path, n, max);
            },
            [&](const Question& w, const dtPolyRef* path, int n, float* v, unsigned char* f, dtPolyRef* r,
                int* c,
                int max) { return flat->findStraightPath(w.start, w.end, path, n, v, f, r, c, max); });
        ::testing::AssertionResult result = same(detour, ours);
        if (!result) {
            result << " (" << describe(q) << ")";
        }
        return result;
    }
};

const dtMeshTile& onlyTile(const dtNavMesh& mesh) {
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        if (mesh.getTile(i) && mesh.getTile(i)->header) {
            return *mesh.getTile(i);
        }
    }
    throw std::runtime_error("no tile");
}

// Questions on a surface, drawn from a seeded generator: ends found on the surface as the game finds
// them (most), any polygon with a point anywhere in the surface's box (ends off their polygon, and
// off the surface), and both ends on one polygon.
class Questions {
public:
    Questions(const dtNavMesh& mesh, const dtNavMeshQuery& query, unsigned seed)
        : mesh_(mesh), query_(query), tile_(onlyTile(mesh)), random_(seed) {}

    Question next() {
        Question q;
        const int kind = pick(0, 9);
        if (kind < 6) {
            nearest(q.start, q.startRef);
            nearest(q.end, q.endRef);
        } else if (kind < 9) {
            anywhere(q.start);
            anywhere(q.end);
            q.startRef = anyPolygon();
            q.endRef = kind == 8 ? q.startRef : anyPolygon();
        } else {
            nearest(q.start, q.endRef);
            anywhere(q.end);
            q.startRef = q.endRef;
        }
        return q;
    }

    dtPolyRef anyPolygon() {
        return mesh_.getPolyRefBase(&tile_) | static_cast<dtPolyRef>(pick(0, tile_.header->polyCount - 1));
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    void anywhere(float* p) {
        for (int i = 0; i < 3; ++i) {
            const float margin = i == 1 ? 2.0f : 5.0f;
            p[i] = std::uniform_real_distribution<float>(tile_.header->bmin[i] - margin,
                                                         tile_.header->bmax[i] + margin)(random_);
        }
    }
    void nearest(float* p, dtPolyRef& ref) {
        static const float extents[3] = {2.0f, 4.0f, 2.0f};
        for (int tries = 0; tries < 50; ++tries) {
            float at[3];
            anywhere(at);
            dtQueryFilter filter;
            if (dtStatusSucceed(query_.findNearestPoly(at, extents, &filter, &ref, p)) && ref) {
                return;
            }
        }
        anywhere(p);
        ref = anyPolygon();
    }

    const dtNavMesh& mesh_;
    const dtNavMeshQuery& query_;
    const dtMeshTile& tile_;
    std::mt19937 random_;
};

// The shipped levels' surfaces, as the game loads them.
std::vector<std::pair<std::string, std::unique_ptr<Surface>>> shippedSurfaces() {
    std::vector<std::pair<std::string, std::unique_ptr<Surface>>> out;
    const fs::path folder = fs::path(ROUTELINE_CONTENT_DIR) / "surfaces";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() == ".navmesh") {
            files.push_back(e.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string hex = file.stem().string();
        backends::SurfaceKey key;
        key.a = std::stoull(hex.substr(0, 16), nullptr, 16);
        key.b = std::stoull(hex.substr(16, 16), nullptr, 16);
        if (auto surface = backends::loadBakedSurface(folder, key)) {
            out.emplace_back(hex, std::move(surface));
        }
    }
    return out;
}

// A small surface of boxes with obstacles cut out of them.
struct Box {
    float x, z, width, depth, top;
};
std::unique_ptr<Surface> surfaceOf(const std::vector<Box>& boxes, const std::vector<Box>& cuts = {}) {
    backends::SurfaceInput input;
    const backends::NavigationSettings settings;
    const auto corners = [](const Box& b, float bottom, float top) {
        std::array<rl::Vec3, 8> c;
        for (std::size_t i = 0; i < 8; ++i) {
            c[i] = {b.x + ((i & 1) ? 0.5f : -0.5f) * b.width, (i & 2) ? top : bottom,
                    b.z + ((i & 4) ? 0.5f : -0.5f) * b.depth};
        }
        return c;
    };
    for (const Box& b : boxes) {
        input.addBox(corners(b, b.top - 0.2f, b.top));
    }
    for (const Box& c : cuts) {
        input.cutBox(corners(c, c.top, c.top + 2.0f), settings.maxClimb);
    }
    return backends::buildSurface(input, settings);
}

// A square with a field of kiosks (many polygons, many ways round), a pavement across a gap (never
// reached from the square), and a single slab (one polygon or two).
std::vector<std::pair<std::string, std::unique_ptr<Surface>>> smallSurfaces() {
    std::vector<std::pair<std::string, std::unique_ptr<Surface>>> out;
    std::vector<Box> kiosks;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            if ((i + j) % 3 != 1) {
                kiosks.push_back({-15.0f + 6.0f * static_cast<float>(i),
                                  -15.0f + 6.0f * static_cast<float>(j),
                                  2.0f + 0.5f * static_cast<float>(i % 2), 2.0f, 0.0f});
            }
        }
    }
    out.emplace_back("Kiosks", surfaceOf({{0, 0, 40, 40, 0}}, kiosks));
    out.emplace_back("Islands", surfaceOf({{0, 0, 10, 10, 0}, {20, 0, 10, 10, 0}, {8, 12, 4, 10, 0.3f}}));
    out.emplace_back("Slab", surfaceOf({{0, 0, 4, 4, 0}}));
    return out;
}

// A surface of square polygons a metre across, `size` by `size`, with the cells `holes` picks left
// out and a quarter of them of a dearer area. Its paths tie often: the same steps in another order
// cost the same to the bit, so the order the open list gives nodes of equal totals decides.
template <class Holes> std::unique_ptr<Surface> gridSurface(int size, Holes holes) {
    std::vector<unsigned short> verts;
    for (int i = 0; i <= size; ++i) {
        for (int j = 0; j <= size; ++j) {
            verts.insert(verts.end(), {static_cast<unsigned short>(i), 0, static_cast<unsigned short>(j)});
        }
    }
    const auto vertex = [size](int i, int j) { return static_cast<unsigned short>(i * (size + 1) + j); };
    std::vector<int> cellPoly(static_cast<std::size_t>(size * size), -1);
    int count = 0;
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            if (!holes(i, j)) {
                cellPoly[static_cast<std::size_t>(i * size + j)] = count++;
            }
        }
    }
    const auto polyAt = [&](int i, int j) -> unsigned short {
        if (i < 0 || j < 0 || i >= size || j >= size ||
            cellPoly[static_cast<std::size_t>(i * size + j)] < 0) {
            return 0xffff;
        }
        return static_cast<unsigned short>(cellPoly[static_cast<std::size_t>(i * size + j)]);
    };
    constexpr int nvp = DT_VERTS_PER_POLYGON;
    std::vector<unsigned short> polys;
    std::vector<unsigned short> flags;
    std::vector<unsigned char> areas;
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < size; ++j) {
            if (holes(i, j)) {
                continue;
            }
            std::vector<unsigned short> p(2 * nvp, 0xffff);
            p[0] = vertex(i, j);
            p[1] = vertex(i, j + 1);
            p[2] = vertex(i + 1, j + 1);
            p[3] = vertex(i + 1, j);
            p[nvp + 0] = polyAt(i - 1, j);
            p[nvp + 1] = polyAt(i, j + 1);
            p[nvp + 2] = polyAt(i + 1, j);
            p[nvp + 3] = polyAt(i, j - 1);
            polys.insert(polys.end(), p.begin(), p.end());
            flags.push_back(1);
            areas.push_back(static_cast<unsigned char>((i * 7 + j * 3) % 4 == 0 ? 1 : 0));
        }
    }
    dtNavMeshCreateParams params{};
    params.verts = verts.data();
    params.vertCount = static_cast<int>(verts.size() / 3);
    params.polys = polys.data();
    params.polyFlags = flags.data();
    params.polyAreas = areas.data();
    params.polyCount = count;
    params.nvp = nvp;
    params.walkableHeight = 2;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.4f;
    params.bmin[0] = 0;
    params.bmin[1] = 0;
    params.bmin[2] = 0;
    params.bmax[0] = static_cast<float>(size);
    params.bmax[1] = 1;
    params.bmax[2] = static_cast<float>(size);
    params.cs = 1;
    params.ch = 0.1f;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int bytes = 0;
    if (!dtCreateNavMeshData(&params, &data, &bytes)) {
        return nullptr;
    }
    return backends::surfaceFromData(data, bytes);
}

// Questions between cell centres and corners of a grid surface.
Question gridQuestion(const dtNavMesh& mesh, const dtNavMeshQuery& query, std::mt19937& random, int size) {
    std::uniform_int_distribution<int> cell(0, size - 1);
    std::uniform_int_distribution<int> corner(0, 3);
    Question q;
    const float extents[3] = {0.25f, 1, 0.25f};
    const dtQueryFilter filter;
    for (dtPolyRef* ref : {&q.startRef, &q.endRef}) {
        float* p = ref == &q.startRef ? q.start : q.end;
        for (int tries = 0; tries < 50 && !*ref; ++tries) {
            const float centre[3] = {static_cast<float>(cell(random)) + 0.5f, 0,
                                     static_cast<float>(cell(random)) + 0.5f};
            query.findNearestPoly(centre, extents, &filter, ref, p);
            if (*ref && corner(random) == 0) {
                p[0] -= 0.5f; // on the cell's corner
                p[2] -= 0.5f;
            }
        }
    }
    (void)mesh;
    return q;
}

} // namespace

// On the grid, where equal totals are common, the open list hands out nodes in Detour's order, and
// the funnel meets corners exactly on its portals.
TEST(FlatPathSearch, BreaksTiesAsDetourDoes) {
    struct Case {
        const char* name;
        int size;
        bool (*hole)(int, int);
    };
    const Case cases[] = {
        {"Open", 12, [](int, int) { return false; }},
        {"Pillars", 14, [](int i, int j) { return i % 3 == 1 && j % 3 == 1; }},
        {"Walls", 16, [](int i, int j) { return (i == 5 && j < 12) || (i == 10 && j > 3); }},
        {"TwoHalves", 10, [](int i, int) { return i == 5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto surface = gridSurface(c.size, c.hole);
        ASSERT_NE(surface, nullptr);
        SideBySide both(*surface->mesh, *surface->query);
        ASSERT_NE(both.flat, nullptr);
        both.filter.setAreaCost(1, 2.0f);
        std::mt19937 random(static_cast<unsigned>(c.size));
        int failures = 0;
        for (int i = 0; i < 600 && failures < 3; ++i) {
            const ::testing::AssertionResult r =
                both.ask(gridQuestion(*surface->mesh, *surface->query, random, c.size));
            EXPECT_TRUE(r) << "question " << i;
            failures += r ? 0 : 1;
        }
    }
}

TEST(FlatPathSearch, FindsDetoursPathsOnTheShippedSurfaces) {
    const auto surfaces = shippedSurfaces();
    ASSERT_GE(surfaces.size(), 20u);
    for (const auto& [name, surface] : surfaces) {
        SCOPED_TRACE(name);
        SideBySide both(*surface->mesh, *surface->query);
        ASSERT_NE(both.flat, nullptr);
        Questions questions(*surface->mesh, *surface->query, 20261225u);
        int failures = 0;
        for (int i = 0; i < 250 && failures < 3; ++i) {
            const Question q = questions.next();
            const ::testing::AssertionResult r = both.ask(q);
            EXPECT_TRUE(r) << "question " << i;
            failures += r ? 0 : 1;
        }
    }
}

TEST(FlatPathSearch, FindsDetoursPathsOnSmallSurfaces) {
    for (const auto& [name, surface] : smallSurfaces()) {
        SCOPED_TRACE(name);
        ASSERT_NE(surface, nullptr);
        SideBySide both(*surface->mesh, *surface->query);
        ASSERT_NE(both.flat, nullptr);
        Questions questions(*surface->mesh, *surface->query, 7u);
        int failures = 0;
        for (int i = 0; i < 400 && failures < 3; ++i) {
            const ::testing::AssertionResult r = both.ask(questions.next());
            EXPECT_TRUE(r) << "question " << i;
            failures += r ? 0 : 1;
        }
    }
}

// The guidance line asks its way to one destination again and again from a moving start: the copy
// keeps each midpoint's distance to that end while it stays the same to the bit. Runs of questions
// share an end, the end moves a little and comes back, the end's own polygon and area cost change
// between two questions to it, and an end on a shared edge is reached from either side.
TEST(FlatPathSearch, SearchesToTheSameEndAgainAreDetours) {
    const auto surfaces = shippedSurfaces();
    ASSERT_FALSE(surfaces.empty());
    for (std::size_t which : {std::size_t{0}, surfaces.size() - 1}) {
        const auto& [name, surface] = surfaces[which];
        SCOPED_TRACE(name);
        SideBySide both(*surface->mesh, *surface->query);
        ASSERT_NE(both.flat, nullptr);
        Questions questions(*surface->mesh, *surface->query, 11u);
        std::mt19937 random(13u);
        int failures = 0;
        for (int run = 0; run < 40 && failures < 3; ++run) {
            const Question target = questions.next();
            Question q = questions.next();
            std::memcpy(q.end, target.end, sizeof(q.end));
            q.endRef = target.endRef;
            for (int i = 0; i < 12 && failures < 3; ++i) {
                const int kind = std::uniform_int_distribution<int>(0, 9)(random);
                Question asked = q;
                if (kind == 0) {
                    asked.end[0] = std::nextafter(asked.end[0], 1e9f); // a neighbouring end, once
                } else if (kind == 1) {
                    both.filter.setAreaCost(0, both.filter.getAreaCost(0) == 1.0f ? 2.5f : 1.0f);
                } else if (kind == 2) {
                    const unsigned short flags = (run + i) % 2 ? 0x1 : 0x3;
                    ASSERT_TRUE(dtStatusSucceed(both.mesh.setPolyFlags(asked.endRef, flags)));
                    both.filter.setExcludeFlags(0x2);
                } else if (kind == 3) {
                    const Question other = questions.next(); // another start polygon altogether
                    std::memcpy(q.start, other.start, sizeof(q.start));
                    q.startRef = other.startRef;
                    asked = q;
                } else {
                    // The start moves on a little.
                    q.start[0] += std::uniform_real_distribution<float>(-0.6f, 0.6f)(random);
                    q.start[2] += std::uniform_real_distribution<float>(-0.6f, 0.6f)(random);
                    asked = q;
                }
                const ::testing::AssertionResult r = both.ask(asked);
                EXPECT_TRUE(r) << "run " << run << " question " << i;
                failures += r ? 0 : 1;
                both.filter.setExcludeFlags(0);
            }
        }
    }
}

// The islands: from the square to the pavement across the gap there is no way; the corridor goes
// as near as the square gets, and says so.
TEST(FlatPathSearch, AnUnreachableEndGivesDetoursPartialPath) {
    const auto surfaces = smallSurfaces();
    const Surface& islands = *surfaces[1].second;
    SideBySide both(*islands.mesh, *islands.query);
    const float extents[3] = {2, 4, 2};
    Question q;
    const float from[3] = {-3, 0, -3};
    const float to[3] = {20, 0, 2};
    ASSERT_TRUE(
        dtStatusSucceed(both.query.findNearestPoly(from, extents, &both.filter, &q.startRef, q.start)));
    ASSERT_TRUE(dtStatusSucceed(both.query.findNearestPoly(to, extents, &both.filter, &q.endRef, q.end)));
    dtPolyRef path[kMaxPath];
    int n = 0;
    const dtStatus status =
        both.flat->findPath(q.startRef, q.endRef, q.start, q.end, both.filter, path, &n, kMaxPath);
    EXPECT_TRUE(dtStatusDetail(status, DT_PARTIAL_RESULT));
    EXPECT_GT(n, 0);
    EXPECT_TRUE(both.ask(q));
}

// A search that runs out of nodes stops taking polygons where Detour's pool is full, and gives the
// same partial corridor; a node limit of one more or one less would give other corridors here.
TEST(FlatPathSearch, RunsOutOfNodesWhereDetourDoes) {
    const auto surfaces = shippedSurfaces();
    ASSERT_FALSE(surfaces.empty());
    const Surface& city =
        *std::max_element(surfaces.begin(), surfaces.end(), [](const auto& a, const auto& b) {
             return a.second->polygons < b.second->polygons;
         })->second;
    int outOfNodes = 0;
    // (Detour's pool hashes into a quarter as many buckets as nodes: it takes no fewer than four.)
    for (const int limit : {4, 5, 16, 40, 100, 101}) {
        SCOPED_TRACE("node limit " + std::to_string(limit));
        const backends::NavQueryPtr owned(dtAllocNavMeshQuery());
        dtNavMeshQuery* query = owned.get();
        ASSERT_NE(query, nullptr);
        ASSERT_TRUE(dtStatusSucceed(query->init(city.mesh.get(), limit)));
        SideBySide both(*city.mesh, *query);
        ASSERT_NE(both.flat, nullptr);
        EXPECT_EQ(both.flat->nodeLimit(), limit);
        Questions questions(*city.mesh, *query, 11u + static_cast<unsigned>(limit));
        for (int i = 0; i < 200; ++i) {
            const Question q = questions.next();
            EXPECT_TRUE(both.ask(q)) << "question " << i;
            dtPolyRef path[kMaxPath];
            int n = 0;
            const dtStatus s =
                both.flat->findPath(q.startRef, q.endRef, q.start, q.end, both.filter, path, &n, kMaxPath);
            outOfNodes += dtStatusDetail(s, DT_OUT_OF_NODES) ? 1 : 0;
        }
    }
    EXPECT_GT(outOfNodes, 300); // the limit was met, often
}

// The filter as Detour reads it: polygons whose flags it excludes (or doesn't include) are gone round,
// dearer areas are walked less, and flags or areas changed after the copy was made count.
TEST(FlatPathSearch, FollowsTheFilterAsDetourDoes) {
    struct Case {
        const char* name;
        unsigned short include;
        unsigned short exclude;
        std::array<float, 4> areaCosts; // of areas 0 to 3
    };
    const Case cases[] = {
        {"SomeExcluded", 0xffff, 0x2, {1, 1, 1, 1}},     {"SomeNotIncluded", 0x1, 0, {1, 1, 1, 1}},
        {"DearerAreas", 0xffff, 0, {1, 3.5f, 1.25f, 7}}, {"ExcludedAndDearer", 0xffff, 0x4, {1, 2, 1.5f, 1}},
        {"NothingIncluded", 0, 0, {1, 1, 1, 1}},
    };
    const auto surfaces = shippedSurfaces();
    ASSERT_FALSE(surfaces.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto surface = backends::loadBakedSurface(fs::path(ROUTELINE_CONTENT_DIR) / "surfaces", [&] {
            backends::SurfaceKey key;
            key.a = std::stoull(surfaces.back().first.substr(0, 16), nullptr, 16);
            key.b = std::stoull(surfaces.back().first.substr(16, 16), nullptr, 16);
            return key;
        }());
        ASSERT_NE(surface, nullptr);
        SideBySide both(*surface->mesh, *surface->query);
        ASSERT_NE(both.flat, nullptr);
        both.filter.setIncludeFlags(c.include);
        both.filter.setExcludeFlags(c.exclude);
        for (int a = 0; a < 4; ++a) {
            both.filter.setAreaCost(a, c.areaCosts[static_cast<std::size_t>(a)]);
        }
        // After the copy: a fifth of the polygons get other flags and areas.
        Questions questions(*surface->mesh, *surface->query, 3u);
        std::mt19937 random(5u);
        const int polygons = onlyTile(*surface->mesh).header->polyCount;
        for (int i = 0; i < polygons / 5; ++i) {
            const dtPolyRef ref = questions.anyPolygon();
            const auto bit =
                static_cast<unsigned short>(1u << std::uniform_int_distribution<int>(1, 2)(random));
            ASSERT_TRUE(dtStatusSucceed(both.mesh.setPolyFlags(ref, static_cast<unsigned short>(1u | bit))));
            const auto area = static_cast<unsigned char>(std::uniform_int_distribution<int>(0, 3)(random));
            ASSERT_TRUE(dtStatusSucceed(both.mesh.setPolyArea(ref, area)));
        }
        for (int i = 0; i < 300; ++i) {
            EXPECT_TRUE(both.ask(questions.next())) << "question " << i;
        }
    }
}

// Corridors longer than the path buffer, and more corners than the corner buffer, are cut short as
// Detour cuts them, with the same statuses.
TEST(FlatPathSearch, ShortBuffersAreFilledAsDetourFillsThem) {
    const auto surfaces = shippedSurfaces();
    ASSERT_FALSE(surfaces.empty());
    const Surface& city = *surfaces.front().second;
    SideBySide both(*city.mesh, *city.query);
    ASSERT_NE(both.flat, nullptr);
    Questions questions(*city.mesh, *city.query, 17u);
    for (const auto& [maxPath, maxCorners] :
         {std::pair{1, 1}, {2, 2}, {3, 256}, {1024, 1}, {1024, 3}, {7, 4}}) {
        SCOPED_TRACE(std::to_string(maxPath) + " polygons, " + std::to_string(maxCorners) + " corners");
        for (int i = 0; i < 100; ++i) {
            EXPECT_TRUE(both.ask(questions.next(), maxPath, maxCorners)) << "question " << i;
        }
    }
}

// A surface of two tiles (whose links across the border Detour clips) is left to Detour.
TEST(FlatPathSearch, ASurfaceOfSeveralTilesIsLeftToDetour) {
    backends::SurfaceInput input;
    std::array<rl::Vec3, 8> c;
    for (std::size_t i = 0; i < 8; ++i) {
        c[i] = {(i & 1) ? 4.0f : -4.0f, (i & 2) ? 0.0f : -0.2f, (i & 4) ? 4.0f : -4.0f};
    }
    input.addBox(c);
    std::vector<unsigned char> data;
    ASSERT_NE(backends::buildSurface(input, {}, &data), nullptr);
    const auto* header = reinterpret_cast<const dtMeshHeader*>(data.data());
    dtNavMeshParams params{};
    std::copy(header->bmin, header->bmin + 3, params.orig);
    params.tileWidth = header->bmax[0] - header->bmin[0];
    params.tileHeight = header->bmax[2] - header->bmin[2];
    params.maxTiles = 4;
    params.maxPolys = 1024;
    const backends::NavMeshPtr mesh(dtAllocNavMesh());
    ASSERT_TRUE(dtStatusSucceed(mesh->init(&params)));
    for (int x = 0; x < 2; ++x) {
        auto* copy = static_cast<unsigned char*>(dtAlloc(data.size(), DT_ALLOC_PERM));
        std::memcpy(copy, data.data(), data.size());
        reinterpret_cast<dtMeshHeader*>(copy)->x = x;
        ASSERT_TRUE(dtStatusSucceed(
            mesh->addTile(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA, 0, nullptr)));
    }
    const backends::NavQueryPtr query(dtAllocNavMeshQuery());
    ASSERT_TRUE(dtStatusSucceed(query->init(mesh.get(), 256)));
    EXPECT_EQ(SurfaceSearch::of(*query), nullptr);
    // One tile of the same data is searched on the copy.
    const backends::NavMeshPtr single(dtAllocNavMesh());
    auto* copy = static_cast<unsigned char*>(dtAlloc(data.size(), DT_ALLOC_PERM));
    std::memcpy(copy, data.data(), data.size());
    ASSERT_TRUE(dtStatusSucceed(single->init(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA)));
    const backends::NavQueryPtr singleQuery(dtAllocNavMeshQuery());
    ASSERT_TRUE(dtStatusSucceed(singleQuery->init(single.get(), 256)));
    EXPECT_NE(SurfaceSearch::of(*singleQuery), nullptr);
}

// Through the navigation itself: the guidance line's paths with the flat search and with Detour's
// are the same, corners by their bits and status, on a square of kiosks whose surface is rebuilt
// when one of them moves; and so are those of a navigation that keeps what it found for the ends
// and corners it was asked about before, asked as the guidance line asks: runs of paths to one
// destination from a start that moves on or stands, now and then a new destination.
TEST(FlatPathSearch, TheNavigationsPathsAreTheSameEitherWay) {
    struct Side {
        rl::World world;
        std::unique_ptr<backends::RecastNavigation> navigation;
        rl::GameObject* moving = nullptr;
        rl::GameObject* ground = nullptr;
        explicit Side(bool flat, bool reuse = false) {
            backends::NavigationSettings settings;
            settings.flatPathSearch = flat;
            settings.reuseKnownResults = reuse;
            navigation = std::make_unique<backends::RecastNavigation>(world, settings);
            ground = world.createObject("Square");
            ground->transform().setPosition({0, -0.1f, 0});
            ground->AddComponent<rl::NavMeshSource>()->size = {40, 0.2f, 40};
            rl::GameObject* far = world.createObject("FarPavement");
            far->transform().setPosition({40, -0.1f, 0});
            far->AddComponent<rl::NavMeshSource>()->size = {10, 0.2f, 10};
            for (int i = 0; i < 5; ++i) {
                for (int j = 0; j < 5; ++j) {
                    rl::GameObject* kiosk = world.createObject("Kiosk");
                    kiosk->transform().setPosition(
                        {-12.0f + 6.0f * static_cast<float>(i), 1, -12.0f + 6.0f * static_cast<float>(j)});
                    kiosk->AddComponent<rl::NavMeshObstacle>()->size = {2.5f, 2, 2};
                    moving = kiosk;
                }
            }
            world.runFrames(1);
        }
        ~Side() { navigation.reset(); }
    };
    Side flat(true);
    Side detour(false);
    Side kept(true, true);
    std::mt19937 random(9u);
    std::uniform_real_distribution<float> along(-22.0f, 47.0f);
    std::uniform_real_distribution<float> across(-22.0f, 22.0f);
    const auto expectSame = [](const rl::NavPath& a, bool foundA, const rl::NavPath& b, bool foundB, int i) {
        ASSERT_EQ(foundA, foundB) << "path " << i;
        EXPECT_EQ(a.status, b.status) << "path " << i;
        ASSERT_EQ(a.corners.size(), b.corners.size()) << "path " << i;
        for (std::size_t k = 0; k < a.corners.size(); ++k) {
            EXPECT_TRUE(sameBits(&a.corners[k].x, &b.corners[k].x, 1) &&
                        sameBits(&a.corners[k].y, &b.corners[k].y, 1) &&
                        sameBits(&a.corners[k].z, &b.corners[k].z, 1))
                << "path " << i << " corner " << k;
        }
    };
    rl::Vec3 from{along(random), 0.5f, across(random)};
    rl::Vec3 to{45.0f, -0.5f, 2.0f};
    const auto askAll = [&](int i) {
        rl::NavPath a;
        rl::NavPath b;
        rl::NavPath c;
        const bool foundA = flat.navigation->calculatePath(from, to, a);
        const bool foundB = detour.navigation->calculatePath(from, to, b);
        const bool foundC = kept.navigation->calculatePath(from, to, c);
        expectSame(a, foundA, b, foundB, i);
        expectSame(c, foundC, b, foundB, i);
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round == 0 ? "as built" : "rebuilt");
        for (int i = 0; i < 300; ++i) {
            askAll(i);
            // The next question: unrelated ends, the start moved on a little or standing, or a new
            // destination, with the last one's start.
            const int kind = static_cast<int>(random() % 10);
            if (kind < 3) {
                from = {along(random), 0.5f, across(random)};
                to = {along(random), -0.5f, across(random)};
            } else if (kind < 8) {
                from.x += static_cast<float>(random() % 5) * 0.25f;
                from.z -= static_cast<float>(random() % 3) * 0.25f;
            } else if (kind < 9) {
                std::swap(from, to); // the old start now the end, and back again next time round
            } else {
                to = {along(random), -0.5f, across(random)};
            }
        }
        // The last question is asked again on the new surface: the square rises by a centimetre (its
        // corners at other heights), or a kiosk now stands on the end.
        askAll(300);
        for (Side* side : {&flat, &detour, &kept}) {
            if (round == 0) {
                side->ground->transform().setPosition({0, -0.09f, 0});
            } else {
                side->moving->transform().setPosition({to.x, 1, to.z});
            }
            side->navigation->markDirty();
        }
    }
    EXPECT_EQ(flat.navigation->buildCount(), 3u);
    EXPECT_EQ(kept.navigation->buildCount(), 3u);
}

#pragma once

#include "DetourHandles.h"
#include "SurfaceSearch.h"
#include "backends/navigation/NavigationSettings.h"

#include <array>
#include <memory>
#include <vector>

namespace backends {

// What the surface is built from: the sources' triangles, and the footprints of the obstacles cut
// out of it.
struct SurfaceInput {
    std::vector<float> vertices; // x, y, z per vertex
    std::vector<int> triangles;  // three vertex indices per triangle, wound so the normal points out

    struct Cut {
        std::vector<float> outline; // x, y, z per corner of a convex outline seen from above
        float bottom = 0;
        float top = 0;
    };
    std::vector<Cut> cuts;

    // Adds a box by its eight corners (corner i: x sign in bit 0, y in bit 1, z in bit 2).
    void addBox(const std::array<rl::Vec3, 8>& corners);
    // Cuts the part of the surface under, in and just above a box (by its eight corners).
    void cutBox(const std::array<rl::Vec3, 8>& corners, float below);
};

// The walkable surface and the query that finds paths on it.
struct Surface {
    NavMeshPtr mesh;
    NavQueryPtr query;
    std::unique_ptr<SurfaceSearch> search; // Detour's path search on a flat copy; null: ask `query`
    int polygons = 0;
};

// Builds the surface with Recast. Null when nothing is walkable, or when the build fails (logged).
// `keepData` gets a copy of Detour's data of the surface (what a baked surface holds).
std::unique_ptr<Surface> buildSurface(const SurfaceInput& input, const NavigationSettings& settings,
                                      std::vector<unsigned char>* keepData = nullptr);
// A surface from Detour's data, which it takes (allocated with dtAlloc). Null when the data is not a
// surface (logged).
std::unique_ptr<Surface> surfaceFromData(unsigned char* data, int size);

} // namespace backends

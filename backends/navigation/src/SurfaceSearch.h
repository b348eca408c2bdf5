#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace backends {

// Detour's path search (dtNavMeshQuery::findPath) and string pulling (findStraightPath, without
// options) over a flat copy of a one-piece surface, made when the surface is made. Each polygon's
// links are kept in Detour's order with their portal points and edge midpoints worked out once,
// and the search keeps its nodes in an array by polygon instead of Detour's hashed pool. Everything
// else is done as Detour does it: the same open-list heap, costs, heuristic, node limit, partial
// paths and funnel, with the same float operations in the same order, so the corridor, the corner
// points (bit for bit), their flags and the status are Detour's.
//
// Flags and areas are read from the surface's polygons at each search, so a filter or a polygon's
// flags changed later count as they do for Detour. The copy is only valid while its surface lives.
class SurfaceSearch {
public:
    // The copy of the query's surface, searched with the query's node limit. Null when the surface
    // has what the copy does not do (several tiles, off-mesh links, links across a tile border): the
    // caller asks Detour then.
    static std::unique_ptr<SurfaceSearch> of(const dtNavMeshQuery& query);

    // As dtNavMeshQuery::findPath.
    dtStatus findPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                      const dtQueryFilter& filter, dtPolyRef* path, int* pathCount, int maxPath);
    // As dtNavMeshQuery::findStraightPath with no options.
    dtStatus findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize,
                              float* straightPath, unsigned char* straightPathFlags,
                              dtPolyRef* straightPathRefs, int* straightPathCount, int maxStraightPath) const;

    int polygonCount() const { return static_cast<int>(polys_.size()); }
    int nodeLimit() const { return maxNodes_; }

private:
    // A link as the funnel reads it.
    struct Link {
        int to = -1;       // the neighbour's index, -1 for a link to nothing
        dtPolyRef ref = 0; // the neighbour
        float left[3];     // the portal, as getPortalPoints gives it
        float right[3];
        float mid[3]; // the edge midpoint towards this neighbour, as getEdgeMidPoint gives it
    };
    // The same link as the search reads it, in a row of its own: the neighbour, the midpoint, and
    // the midpoint's distance to the end of the search that last worked it out (`distOf`, the
    // count of ends met; 0 for none). The guidance line asks its way to the same end many times.
    struct Step {
        int to;
        float mid[3];
        float dist;
        std::uint32_t distOf;
    };
    struct Poly {
        const dtPoly* poly = nullptr; // flags and area are read from here
        int firstLink = 0;
        int linkCount = 0;
        int firstVert = 0; // into verts_, x y z each
        int vertCount = 0;
    };
    struct Node {
        float pos[3];
        float cost;
        float total;
        // What Detour adds to a cost through this node to make its total, from `pos`, which is set
        // once a search: the heuristic (the distance to the end, scaled), or for the end's own node
        // the cost of the last stretch to the end.
        float toEnd;
        int parent;         // the parent's index + 1; 0 for none
        std::uint32_t used; // the search that last took this node
        int heapAt;         // where it stands in the open list while open
        unsigned char flags;
    };

    SurfaceSearch() = default;
    int indexOf(dtPolyRef ref) const;
    const Link* linkBetween(int from, dtPolyRef to) const;
    bool closestOnBoundary(int poly, const float* pos, float* closest) const;
    dtStatus appendVertex(const float* pos, unsigned char flags, dtPolyRef ref, float* straightPath,
                          unsigned char* straightPathFlags, dtPolyRef* straightPathRefs,
                          int* straightPathCount, int maxStraightPath) const;

    // The open list, as dtNodeQueue.
    void bubbleUp(int i, int node);
    void trickleDown(int i, int node);
    void push(int node);
    int pop();
    void modify(int node);

    const dtNavMesh* mesh_ = nullptr;
    const dtMeshTile* tile_ = nullptr;
    unsigned int tileIndex_ = 0;
    dtPolyRef base_ = 0;
    int maxNodes_ = 0;
    std::vector<Poly> polys_;
    std::vector<Link> links_;
    std::vector<Step> steps_; // links_ as the search reads them, in the same places
    const dtPoly* tilePolys_ = nullptr;
    std::vector<float> verts_;

    std::vector<Node> nodes_;
    std::uint32_t search_ = 0;
    float lastEnd_[3] = {};
    std::uint32_t endCount_ = 0; // ends met so far: the one of lastEnd_
    int nodeCount_ = 0;
    struct Open {
        float total; // the node's, kept beside it for the comparisons
        int node;
    };
    std::vector<Open> heap_;
    int heapSize_ = 0;
    mutable std::vector<const Link*> portals_; // the corridor's, for the funnel
};

} // namespace backends

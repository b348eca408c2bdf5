// The search and the straight path below follow Detour's dtNavMeshQuery::findPath and
// findStraightPath (recastnavigation, as Debian 12 ships it), altered to run on the flat copy of a
// surface. Detour's notice:
//
// Copyright (c) 2009-2010 Mikko Mononen memon@inside.org
//
// This software is provided 'as-is', without any express or implied
// warranty.  In no event will the authors be held liable for any damages
// arising from the use of this software.
// Permission is granted to anyone to use this software for any purpose,
// including commercial applications, and to alter it and redistribute it
// freely, subject to the following restrictions:
// 1. The origin of this software must not be misrepresented; you must not
//    claim that you wrote the original software. If you use this software
//    in a product, an acknowledgment in the product documentation would be
//    appreciated but is not required.
// 2. Altered source versions must be plainly marked as such, and must not be
//    misrepresented as being the original software.
// 3. This notice may not be removed or altered from any source distribution.
//
// The guidance line asks for a path ten times a second, and Detour's search spends most of its time
// finding its way around its own data: the polygon of each reference, the link to each neighbour,
// the portal points of each edge it crosses (worked out again at every step) and its hashed node
// pool. Here all of that is looked up once per surface; the search itself is Detour's step for step.
#include "SurfaceSearch.h"

#include <DetourCommon.h>
#include <DetourNode.h>
#include <algorithm>
#include <cassert>
#include <cstring>

namespace backends {

namespace {

// Detour's search heuristic scale.
constexpr float kHeuristicScale = 0.999f;

bool passes(const dtPoly& poly, unsigned short include, unsigned short exclude) {
    return (poly.flags & include) != 0 && (poly.flags & exclude) == 0;
}

} // namespace

std::unique_ptr<SurfaceSearch> SurfaceSearch::of(const dtNavMeshQuery& query) {
    const dtNavMesh* mesh = query.getAttachedNavMesh();
    const dtNodePool* pool = query.getNodePool();
    if (!mesh || !pool || pool->getMaxNodes() <= 0) {
        return nullptr;
    }
    const dtMeshTile* tile = nullptr;
    int tileIndex = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh->getTile(i);
        if (!t || !t->header) {
            continue;
        }
        if (tile) {
            return nullptr; // several tiles: links across their borders are clipped
        }
        tile = t;
        tileIndex = i;
    }
    if (!tile || tile->header->offMeshConCount > 0 || tile->header->polyCount <= 0) {
        return nullptr;
    }

    std::unique_ptr<SurfaceSearch> search(new SurfaceSearch());
    SurfaceSearch& s = *search;
    s.mesh_ = mesh;
    s.tile_ = tile;
    s.tileIndex_ = static_cast<unsigned int>(tileIndex);
    s.base_ = mesh->getPolyRefBase(tile);
    s.maxNodes_ = pool->getMaxNodes();
    const int count = tile->header->polyCount;
    s.polys_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const dtPoly& poly = tile->polys[i];
        if (poly.getType() != DT_POLYTYPE_GROUND) {
            return nullptr;
        }
        Poly& p = s.polys_[static_cast<std::size_t>(i)];
        p.poly = &poly;
        p.firstVert = static_cast<int>(s.verts_.size() / 3);
        p.vertCount = poly.vertCount;
        for (int v = 0; v < poly.vertCount; ++v) {
            const float* at = &tile->verts[poly.verts[v] * 3];
            s.verts_.insert(s.verts_.end(), at, at + 3);
        }
        p.firstLink = static_cast<int>(s.links_.size());
        for (unsigned int l = poly.firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
            const dtLink& link = tile->links[l];
            if (link.side != 0xff) {
                return nullptr;
            }
            Link out;
            out.ref = link.ref;
            if (link.ref) {
                out.to = s.indexOf(link.ref);
                if (out.to < 0) {
                    return nullptr;
                }
            }
            // getPortalPoints: the link's edge, from its vertex to the next.
            const int v0 = poly.verts[link.edge];
            const int v1 = poly.verts[(link.edge + 1) % static_cast<int>(poly.vertCount)];
            dtVcopy(out.left, &tile->verts[v0 * 3]);
            dtVcopy(out.right, &tile->verts[v1 * 3]);
            s.links_.push_back(out);
        }
        p.linkCount = static_cast<int>(s.links_.size()) - p.firstLink;
        // getEdgeMidPoint takes the portal of the first link to the neighbour.
        for (int k = 0; k < p.linkCount; ++k) {
            Link& link = s.links_[static_cast<std::size_t>(p.firstLink + k)];
            const Link* first = s.linkBetween(i, link.ref);
            if (!first) {
                return nullptr; // (it finds this link at least)
            }
            link.mid[0] = (first->left[0] + first->right[0]) * 0.5f;
            link.mid[1] = (first->left[1] + first->right[1]) * 0.5f;
            link.mid[2] = (first->left[2] + first->right[2]) * 0.5f;
        }
    }
    s.tilePolys_ = tile->polys;
    s.steps_.reserve(s.links_.size());
    for (const Link& link : s.links_) {
        s.steps_.push_back({link.to, {link.mid[0], link.mid[1], link.mid[2]}, 0.0f, 0});
    }
    s.nodes_.resize(static_cast<std::size_t>(count));
    for (Node& n : s.nodes_) {
        n.used = 0;
    }
    s.heap_.resize(static_cast<std::size_t>(s.maxNodes_) + 1);
    return search;
}

int SurfaceSearch::indexOf(dtPolyRef ref) const {
    if (!ref) {
        return -1;
    }
    unsigned int salt = 0;
    unsigned int it = 0;
    unsigned int ip = 0;
    mesh_->decodePolyId(ref, salt, it, ip);
    if (it != tileIndex_ || salt != tile_->salt || ip >= polys_.size()) {
        return -1;
    }
    return static_cast<int>(ip);
}

const SurfaceSearch::Link* SurfaceSearch::linkBetween(int from, dtPolyRef to) const {
    const Poly& p = polys_[static_cast<std::size_t>(from)];
    for (int k = 0; k < p.linkCount; ++k) {
        const Link& link = links_[static_cast<std::size_t>(p.firstLink + k)];
        if (link.ref == to) {
            return &link;
        }
    }
    return nullptr;
}

// The open list: dtNodeQueue's binary heap, with each node's place kept so that a node whose total
// went down is found without a walk through the list, and each total kept beside its node.
void SurfaceSearch::bubbleUp(int i, int node) {
    Open* heap = heap_.data();
    const float total = nodes_[static_cast<std::size_t>(node)].total;
    int parent = (i - 1) >> 1; // (used only while i > 0)
    while (i > 0 && heap[parent].total > total) {
        heap[i] = heap[parent];
        nodes_[static_cast<std::size_t>(heap[i].node)].heapAt = i;
        i = parent;
        parent = (i - 1) >> 1;
    }
    heap[i] = {total, node};
    nodes_[static_cast<std::size_t>(node)].heapAt = i;
}

void SurfaceSearch::trickleDown(int i, int node) {
    Open* heap = heap_.data();
    int child = (i * 2) + 1;
    while (child < heapSize_) {
        if ((child + 1) < heapSize_ && heap[child].total > heap[child + 1].total) {
            child++;
        }
        heap[i] = heap[child];
        nodes_[static_cast<std::size_t>(heap[i].node)].heapAt = i;
        i = child;
        child = (i * 2) + 1;
    }
    bubbleUp(i, node);
}

void SurfaceSearch::push(int node) {
    heapSize_++;
    bubbleUp(heapSize_ - 1, node);
}

int SurfaceSearch::pop() {
    const int result = heap_[0].node;
    heapSize_--;
    trickleDown(0, heap_[static_cast<std::size_t>(heapSize_)].node);
    return result;
}

void SurfaceSearch::modify(int node) {
    bubbleUp(nodes_[static_cast<std::size_t>(node)].heapAt, node);
}

dtStatus SurfaceSearch::findPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos,
                                 const float* endPos, const dtQueryFilter& filter, dtPolyRef* path,
                                 int* pathCount, int maxPath) {
    if (!pathCount) {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    *pathCount = 0;
    const int start = indexOf(startRef);
    const int end = indexOf(endRef);
    if (start < 0 || end < 0 || !startPos || !dtVisfinite(startPos) || !endPos || !dtVisfinite(endPos) ||
        !path || maxPath <= 0) {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    if (startRef == endRef) {
        path[0] = startRef;
        *pathCount = 1;
        return DT_SUCCESS;
    }

    // A new search: every node not taken in it counts as free, as after Detour's clear().
    if (++search_ == 0) {
        for (Node& n : nodes_) {
            n.used = 0;
        }
        search_ = 1;
    }
    nodeCount_ = 0;
    heapSize_ = 0;
    // The midpoints' distances to the end are kept while the end stays the same to the bit.
    if (endCount_ == 0 || std::memcmp(lastEnd_, endPos, sizeof(lastEnd_)) != 0) {
        if (++endCount_ == 0) {
            for (Step& step : steps_) {
                step.distOf = 0;
            }
            endCount_ = 1;
        }
        std::memcpy(lastEnd_, endPos, sizeof(lastEnd_));
    }
    const std::uint32_t endCount = endCount_;
    // dtNodePool::getNode: the polygon's node, taken afresh the first time in a search, and none
    // once the pool's count of nodes is used up.
    const auto take = [this](int poly) -> Node* {
        Node& n = nodes_[static_cast<std::size_t>(poly)];
        if (n.used != search_) {
            if (nodeCount_ >= maxNodes_) {
                return nullptr;
            }
            ++nodeCount_;
            n.used = search_;
            n.parent = 0;
            n.cost = 0;
            n.total = 0;
            n.flags = 0;
        }
        return &n;
    };

    Node* taken = take(start);
    if (!taken) {
        return DT_FAILURE | DT_OUT_OF_NODES; // (the pool is empty: there is room for one)
    }
    Node& startNode = *taken;
    dtVcopy(startNode.pos, startPos);
    startNode.parent = 0;
    startNode.cost = 0;
    startNode.total = dtVdist(startPos, endPos) * kHeuristicScale;
    // (The start is never the end here: a neighbour reaching it back adds the same heuristic.)
    startNode.toEnd = startNode.total;
    startNode.flags = DT_NODE_OPEN;
    push(start);

    int lastBest = start;
    float lastBestCost = startNode.total;
    bool outOfNodes = false;
    const unsigned short include = filter.getIncludeFlags();
    const unsigned short exclude = filter.getExcludeFlags();
    const float endAreaCost = filter.getAreaCost(tilePolys_[end].getArea());

    while (heapSize_ > 0) {
        const int best = pop();
        Node& bestNode = nodes_[static_cast<std::size_t>(best)];
        bestNode.flags = static_cast<unsigned char>(bestNode.flags & ~DT_NODE_OPEN);
        bestNode.flags |= DT_NODE_CLOSED;
        if (best == end) {
            lastBest = best;
            break;
        }
        const int parent = bestNode.parent - 1;
        const Poly& bestPoly = polys_[static_cast<std::size_t>(best)];
        const float bestAreaCost = filter.getAreaCost(tilePolys_[best].getArea());
        const float bestCost = bestNode.cost;
        Step* steps = steps_.data() + bestPoly.firstLink;
        for (int k = 0; k < bestPoly.linkCount; ++k) {
            Step& step = steps[k];
            const int next = step.to;
            // No neighbour, or back where we came from.
            if (next < 0 || next == parent) {
                continue;
            }
            if (!passes(tilePolys_[next], include, exclude)) {
                continue;
            }
            Node* nextNode = take(next);
            if (!nextNode) {
                outOfNodes = true;
                continue;
            }
            if (nextNode->flags == 0) {
                // Taken afresh: its place for this search, and what its total adds to its cost, as
                // Detour works them out each time it is reached (dtVdist(pos, endPos) times the
                // end's area cost or the heuristic's scale).
                dtVcopy(nextNode->pos, step.mid);
                if (step.distOf != endCount) {
                    step.dist = dtVdist(step.mid, endPos);
                    step.distOf = endCount;
                }
                assert(step.dist == dtVdist(nextNode->pos, endPos) && "a kept distance to the end is stale");
                nextNode->toEnd = step.dist * (next == end ? endAreaCost : kHeuristicScale);
            }
            const float curCost = dtVdist(bestNode.pos, nextNode->pos) * bestAreaCost;
            float cost = 0;
            float heuristic = 0;
            if (next == end) {
                cost = bestCost + curCost + nextNode->toEnd;
                heuristic = 0;
            } else {
                cost = bestCost + curCost;
                heuristic = nextNode->toEnd;
            }
            const float total = cost + heuristic;
            // Open or closed already with a total no worse: skip.
            if ((nextNode->flags & (DT_NODE_OPEN | DT_NODE_CLOSED)) && total >= nextNode->total) {
                continue;
            }
            nextNode->parent = best + 1;
            nextNode->flags = static_cast<unsigned char>(nextNode->flags & ~DT_NODE_CLOSED);
            nextNode->cost = cost;
            nextNode->total = total;
            if (nextNode->flags & DT_NODE_OPEN) {
                modify(next);
            } else {
                nextNode->flags |= DT_NODE_OPEN;
                push(next);
            }
            if (heuristic < lastBestCost) {
                lastBestCost = heuristic;
                lastBest = next;
            }
        }
    }

    // dtNavMeshQuery::getPathToNode: as much of the path from the start as fits.
    int length = 0;
    for (int at = lastBest; at >= 0; at = nodes_[static_cast<std::size_t>(at)].parent - 1) {
        ++length;
    }
    int at = lastBest;
    int writeCount = length;
    for (; writeCount > maxPath; --writeCount) {
        at = nodes_[static_cast<std::size_t>(at)].parent - 1;
    }
    for (int i = writeCount - 1; i >= 0; --i) {
        path[i] = base_ | static_cast<dtPolyRef>(at);
        at = nodes_[static_cast<std::size_t>(at)].parent - 1;
    }
    *pathCount = std::min(length, maxPath);
    dtStatus status = length > maxPath ? DT_SUCCESS | DT_BUFFER_TOO_SMALL : DT_SUCCESS;
    if (lastBest != end) {
        status |= DT_PARTIAL_RESULT;
    }
    if (outOfNodes) {
        status |= DT_OUT_OF_NODES;
    }
    return status;
}

bool SurfaceSearch::closestOnBoundary(int poly, const float* pos, float* closest) const {
    // dtNavMeshQuery::closestPointOnPolyBoundary
    const Poly& p = polys_[static_cast<std::size_t>(poly)];
    const float* verts = &verts_[static_cast<std::size_t>(p.firstVert) * 3];
    const int nv = p.vertCount;
    float edged[DT_VERTS_PER_POLYGON];
    float edget[DT_VERTS_PER_POLYGON];
    const bool inside = dtDistancePtPolyEdgesSqr(pos, verts, nv, edged, edget);
    if (inside) {
        dtVcopy(closest, pos);
        return true;
    }
    float dmin = edged[0];
    int imin = 0;
    for (int i = 1; i < nv; ++i) {
        if (edged[i] < dmin) {
            dmin = edged[i];
            imin = i;
        }
    }
    const float* va = &verts[imin * 3];
    const float* vb = &verts[((imin + 1) % nv) * 3];
    dtVlerp(closest, va, vb, edget[imin]);
    return true;
}

dtStatus SurfaceSearch::appendVertex(const float* pos, unsigned char flags, dtPolyRef ref,
                                     float* straightPath, unsigned char* straightPathFlags,
                                     dtPolyRef* straightPathRefs, int* straightPathCount,
                                     int maxStraightPath) const {
    if ((*straightPathCount) > 0 && dtVequal(&straightPath[((*straightPathCount) - 1) * 3], pos)) {
        // The same point again: it takes the new flags and polygon.
        if (straightPathFlags) {
            straightPathFlags[(*straightPathCount) - 1] = flags;
        }
        if (straightPathRefs) {
            straightPathRefs[(*straightPathCount) - 1] = ref;
        }
    } else {
        dtVcopy(&straightPath[(*straightPathCount) * 3], pos);
        if (straightPathFlags) {
            straightPathFlags[(*straightPathCount)] = flags;
        }
        if (straightPathRefs) {
            straightPathRefs[(*straightPathCount)] = ref;
        }
        (*straightPathCount)++;
        if ((*straightPathCount) >= maxStraightPath) {
            return DT_SUCCESS | DT_BUFFER_TOO_SMALL;
        }
        if (flags == DT_STRAIGHTPATH_END) {
            return DT_SUCCESS;
        }
    }
    return DT_IN_PROGRESS;
}

dtStatus SurfaceSearch::findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path,
                                         int pathSize, float* straightPath, unsigned char* straightPathFlags,
                                         dtPolyRef* straightPathRefs, int* straightPathCount,
                                         int maxStraightPath) const {
    if (!straightPathCount) {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    *straightPathCount = 0;
    if (!startPos || !dtVisfinite(startPos) || !endPos || !dtVisfinite(endPos) || !path || pathSize <= 0 ||
        !path[0] || maxStraightPath <= 0) {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    const int first = indexOf(path[0]);
    const int last = indexOf(path[pathSize - 1]);
    float closestStartPos[3];
    float closestEndPos[3];
    if (first < 0 || !closestOnBoundary(first, startPos, closestStartPos) || last < 0 ||
        !closestOnBoundary(last, endPos, closestEndPos)) {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    dtStatus stat = appendVertex(closestStartPos, DT_STRAIGHTPATH_START, path[0], straightPath,
                                 straightPathFlags, straightPathRefs, straightPathCount, maxStraightPath);
    if (stat != DT_IN_PROGRESS) {
        return stat;
    }

    if (pathSize > 1) {
        float portalApex[3];
        float portalLeft[3];
        float portalRight[3];
        dtVcopy(portalApex, closestStartPos);
        dtVcopy(portalLeft, portalApex);
        dtVcopy(portalRight, portalApex);
        int apexIndex = 0;
        int leftIndex = 0;
        int rightIndex = 0;
        // (Every polygon of the copy is ground: no corner is an off-mesh link's.)
        dtPolyRef leftPolyRef = path[0];
        dtPolyRef rightPolyRef = path[0];
        // The portals (getPortalPoints) up to the first pair of polygons that has none, once: the
        // funnel goes back over them each time it turns.
        portals_.clear();
        for (int i = 0; i + 1 < pathSize; ++i) {
            const int from = indexOf(path[i]);
            const Link* link =
                from >= 0 && indexOf(path[i + 1]) >= 0 ? linkBetween(from, path[i + 1]) : nullptr;
            if (!link) {
                break;
            }
            portals_.push_back(link);
        }
        const int portals = static_cast<int>(portals_.size());

        for (int i = 0; i < pathSize; ++i) {
            float left[3];
            float right[3];
            if (i + 1 < pathSize) {
                // The next portal (getPortalPoints); none means the path's next polygon isn't one:
                // the path so far, ending at the point nearest the end on this polygon.
                if (i >= portals) {
                    const int from = indexOf(path[i]);
                    if (from < 0 || !closestOnBoundary(from, endPos, closestEndPos)) {
                        return DT_FAILURE | DT_INVALID_PARAM;
                    }
                    appendVertex(closestEndPos, 0, path[i], straightPath, straightPathFlags, straightPathRefs,
                                 straightPathCount, maxStraightPath);
                    return DT_SUCCESS | DT_PARTIAL_RESULT |
                           ((*straightPathCount >= maxStraightPath) ? DT_BUFFER_TOO_SMALL : 0);
                }
                const Link& link = *portals_[static_cast<std::size_t>(i)];
                dtVcopy(left, link.left);
                dtVcopy(right, link.right);
                // Starting right at the first portal: on to the next.
                if (i == 0) {
                    float t;
                    if (dtDistancePtSegSqr2D(portalApex, left, right, t) < dtSqr(0.001f)) {
                        continue;
                    }
                }
            } else {
                dtVcopy(left, closestEndPos);
                dtVcopy(right, closestEndPos);
            }

            // Right vertex.
            if (dtTriArea2D(portalApex, portalRight, right) <= 0.0f) {
                if (dtVequal(portalApex, portalRight) || dtTriArea2D(portalApex, portalLeft, right) > 0.0f) {
                    dtVcopy(portalRight, right);
                    rightPolyRef = (i + 1 < pathSize) ? path[i + 1] : 0;
                    rightIndex = i;
                } else {
                    dtVcopy(portalApex, portalLeft);
                    apexIndex = leftIndex;
                    const unsigned char flags = leftPolyRef ? 0 : DT_STRAIGHTPATH_END;
                    stat = appendVertex(portalApex, flags, leftPolyRef, straightPath, straightPathFlags,
                                        straightPathRefs, straightPathCount, maxStraightPath);
                    if (stat != DT_IN_PROGRESS) {
                        return stat;
                    }
                    dtVcopy(portalLeft, portalApex);
                    dtVcopy(portalRight, portalApex);
                    leftIndex = apexIndex;
                    rightIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }

            // Left vertex.
            if (dtTriArea2D(portalApex, portalLeft, left) >= 0.0f) {
                if (dtVequal(portalApex, portalLeft) || dtTriArea2D(portalApex, portalRight, left) < 0.0f) {
                    dtVcopy(portalLeft, left);
                    leftPolyRef = (i + 1 < pathSize) ? path[i + 1] : 0;
                    leftIndex = i;
                } else {
                    dtVcopy(portalApex, portalRight);
                    apexIndex = rightIndex;
                    const unsigned char flags = rightPolyRef ? 0 : DT_STRAIGHTPATH_END;
                    stat = appendVertex(portalApex, flags, rightPolyRef, straightPath, straightPathFlags,
                                        straightPathRefs, straightPathCount, maxStraightPath);
                    if (stat != DT_IN_PROGRESS) {
                        return stat;
                    }
                    dtVcopy(portalLeft, portalApex);
                    dtVcopy(portalRight, portalApex);
                    leftIndex = apexIndex;
                    rightIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }

    appendVertex(closestEndPos, DT_STRAIGHTPATH_END, 0, straightPath, straightPathFlags, straightPathRefs,
                 straightPathCount, maxStraightPath);
    return DT_SUCCESS | ((*straightPathCount >= maxStraightPath) ? DT_BUFFER_TOO_SMALL : 0);
}

} // namespace backends

#pragma once

#include "rl/Math.h"

namespace backends {

// How the walkable surface is built and the agents walked. The defaults are those of a person-sized
// agent on city pavements (docs/navigation.md explains each).
struct NavigationSettings {
    // The surface
    float cellSize = 0.25f;     // horizontal grid the boxes are sampled on, metres
    float cellHeight = 0.02f;   // vertical grid, metres
    float agentRadius = 0.5f;   // the surface keeps this far from walls, edges and obstacles, metres
    float agentHeight = 2.0f;   // head room a place needs to be walkable, metres
    float maxClimb = 0.4f;      // highest step walked up or down (a kerb), metres
    float maxSlope = 45.0f;     // steepest walkable slope, degrees
    float minRegionSize = 8.0f; // walkable islands narrower than this many cells across are dropped
    float mergeRegionSize = 20.0f;
    float maxEdgeLength = 12.0f;   // longest edge of the surface's outline, metres
    float maxEdgeError = 1.3f;     // how far the outline may stray from the grid, cells
    bool watershedRegions = false; // rounder polygons, but the build takes about twice as long
    // Recast's height detail inside polygons. Heights come from the boxes' tops instead, so by
    // default it samples nothing (every few hundred cells, at half a metre of error).
    float detailSampleDistance = 400.0f; // cells
    float detailSampleMaxError = 0.5f;   // metres

    // Queries: the half box searched around a point to bring it onto the surface (path ends, agents,
    // destinations), metres.
    rl::Vec3 searchExtents{2.0f, 4.0f, 2.0f};

    // The crowd
    int initialAgentCapacity = 64;     // it doubles when more agents come
    float maxAgentRadius = 2.0f;       // larger agents are treated as this large
    float maxCrowdStep = 1.0f / 30.0f; // a longer frame is walked in equal steps no longer than this
    int avoidanceQuality = 2;          // 0 (cheap) to 3 (best) steering around other agents

    // Work whose outcome is known beforehand is skipped: the steering round others of an agent that
    // has never been sent anywhere (it stands, whatever the others do), the height and the distance
    // left of an agent that stands where it stood, a path asked again between the same two points.
    // The results are the same bit for bit either way; off only to check just that.
    bool reuseKnownResults = true;

    // Paths are searched on a flat copy of the surface made with it, with Detour's search and funnel
    // done step for step: the same corridors and corners bit for bit at a fraction of the work. Off
    // only to ask Detour itself.
    bool flatPathSearch = true;
};

} // namespace backends

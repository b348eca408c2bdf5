#pragma once

#include "DetourHandles.h"
#include "RestingAgents.h"
#include "SurfaceBuilder.h"
#include "SurfaceHeights.h"
#include "backends/navigation/RecastNavigation.h"
#include "rl/nav/Navigation.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rl {
class NavMeshAgent;
class NavMeshObstacle;
class NavMeshSource;
} // namespace rl

namespace backends {

// What a crowd agent was last given, so that a change of the component's fields updates it.
struct AgentParams {
    float radius = 0;
    float height = 0;
    float speed = 0;
    float acceleration = 0;
    bool standing = false; // stopped, or arrived within its stopping distance
    bool closing = false;  // within its arrival radius of the destination: no steering round walls
    bool stepping = false; // ... and first in line for that spot: it steps straight in, others make way
    bool idle = false;     // never sent anywhere: its steering round the others would come to nothing
    bool operator==(const AgentParams&) const = default;
};

// One walking agent. The crowd agent's user data points back at it.
struct AgentRecord {
    // Marks crowd agents that belong to us; their user data is then an AgentRecord.
    static constexpr std::uint32_t kTag = 0x524C4E41;
    std::uint32_t tag = kTag;

    rl::NavMeshAgent* agent = nullptr;
    int slot = -1;       // its crowd agent, or -1 while it stands on no surface
    AgentParams applied; // what the crowd agent was last given
    rl::Vec3 written;    // where it last put its object
    bool hasWritten = false;
    // What that world position was worked out from: the position it was given, the local position
    // that gave, and its parent's world place (as bits). While all of them stay the same bit for bit,
    // so does the world position, and giving it again changes nothing.
    rl::Vec3 putAt;
    rl::Vec3 putLocal;
    std::vector<std::uint32_t> putParent;
    rl::Vec3 triedAt; // where it last failed to find a surface
    bool tried = false;
    bool arrived = false;  // standing within its stopping distance of the destination
    bool closing = false;  // the last steps to the destination
    bool stepping = false; // closing, and no one nearer the same spot: it steps straight in
    bool warned = false;   // a field out of range was reported
    // The agent's radius, height, speed and acceleration (as bits) when last brought into range, and
    // the values in range.
    bool hasClamped = false;
    std::uint32_t clampedFrom[4] = {};
    AgentParams clamped;

    // The last results of queries that give the same answer to the same question while the surface
    // stays (`surfaceBuild`): the exact height of a crowd position, and the length of a path
    // corridor (its start, end and polygons, kept as the crowd last left them; the length is worked
    // out when first needed).
    std::uint64_t surfaceBuild = 0;
    bool hasExact = false;
    float exactIn[3] = {};
    rl::Vec3 exactOut;
    bool hasCorridor = false;
    float remainingFrom[3] = {};
    float remainingTo[3] = {};
    std::vector<dtPolyRef> remainingPath;
    bool hasRemaining = false; // `remaining` is the kept corridor's length
    float remaining = 0;

    // What `RecastNavigation::step` gave the crowd agent before its update (in the step `syncedIn`).
    AgentParams synced;
    std::uint64_t syncedIn = 0;

    // The record of a crowd agent, or null for one that isn't ours.
    static AgentRecord* of(const dtCrowdAgent& agent);
};

struct RecastNavigation::Impl {
    Impl(rl::World& w, NavigationSettings s);

    rl::World& world;
    NavigationSettings settings;
    dtQueryFilter filter;
    std::unique_ptr<Surface> surface;
    SurfaceHeights heights;
    CrowdPtr crowd;
    int crowdCapacity = 0;
    RestingAgents resting;    // groups of the crowd at rest, left out of its update
    std::vector<int> inCrowd; // the agents' slots, for it

    std::vector<std::unique_ptr<AgentRecord>> agents; // in the order they came
    std::unordered_map<const rl::NavMeshAgent*, AgentRecord*> agentIndex;
    std::vector<AgentRecord*> closingScratch; // arbitrateArrivals' list, kept for its capacity
    std::vector<rl::NavMeshSource*> sources;
    std::vector<rl::NavMeshObstacle*> obstacles;
    bool dirty = false;
    std::uint64_t builds = 0;
    std::uint64_t steps = 0;           // the crowd steps begun
    std::filesystem::path bakedFolder; // empty: every surface is built
    bool bakeWrites = false;
    std::uint64_t bakedLoads = 0;
    std::vector<std::string> bakedUsed;

    // The surface (RecastNavigation.cpp)
    void ensureSurface();
    void rebuild();
    // The sources' and obstacles' boxes as they stand (and their exact tops, into `heights`).
    SurfaceInput collect();

    // The last path asked for, from and to which points on which surface, and what was found.
    struct LastPath {
        bool asked = false;
        std::uint64_t surfaceBuild = 0;
        float ends[6] = {};
        bool found = false;
        rl::NavPath path;
    };
    LastPath lastPath;
    // What the path search found for the ends it was asked about lately: their polygons and
    // nearest points, and the corners' exact heights. The guidance line asks again and again about
    // the same destination and about corners it passed before. Each answer holds for the surface it
    // was found on (and the filter's flags); the surface is searched again only for anything else.
    struct KnownEnd {
        std::uint64_t surfaceBuild = 0; // 0: none
        unsigned short include = 0;
        unsigned short exclude = 0;
        float p[3] = {};
        bool found = false;
        dtPolyRef ref = 0;
        rl::Vec3 out;
    };
    std::array<KnownEnd, 2> knownEnds;
    int knownEndNext = 0; // the one to make room when both hold ends of this surface
    struct KnownHeight {
        std::uint64_t surfaceBuild = 0; // 0: none
        float p[3] = {};
        rl::Vec3 out;
    };
    std::array<KnownHeight, 64> knownHeights;
    // nearest() and exact() for the path search, through what it found before.
    bool nearestEnd(const rl::Vec3& p, dtPolyRef& ref, rl::Vec3& out);
    rl::Vec3 exactCorner(const rl::Vec3& p);
    // The path search's buffers, kept for their capacity.
    std::vector<dtPolyRef> pathPolys;
    std::vector<float> cornerVerts;
    std::vector<unsigned char> cornerFlags;
    std::vector<dtPolyRef> cornerRefs;

    // Queries (PathQueries.cpp)
    // A path search (RecastNavigation::calculatePath, which remembers the last one).
    bool searchPath(const rl::Vec3& from, const rl::Vec3& to, rl::NavPath& path);
    // The surface point nearest `p` within the search box (or `extents`); false when there is none.
    bool nearest(const rl::Vec3& p, dtPolyRef& ref, rl::Vec3& out) const;
    bool nearest(const rl::Vec3& p, const float* extents, dtPolyRef& ref, rl::Vec3& out) const;
    // A point of Recast's surface at the exact height of the top it lies on.
    rl::Vec3 exact(const rl::Vec3& p) const;
    // Metres along the crowd agent's path to its end; infinite when the path is longer than we look.
    float remainingAlong(const dtCrowdAgent& agent) const;
    float remainingAlong(const float* pos, const float* target, const dtPolyRef* path, int count) const;
    // The exact height, remembered for the record's last crowd position.
    rl::Vec3 exactOf(AgentRecord& record, const float* npos);
    // Keeps the crowd agent's corridor as it stands; true when its length is known already.
    bool takeCorridor(AgentRecord& record, const dtCrowdAgent& agent);
    // The length of the kept corridor, worked out the first time it is asked for.
    float remainingOfCorridor(AgentRecord& record);
    // A remaining distance left to be worked out when asked is worked out now (before the surface
    // it was measured on goes).
    void settleRemaining(AgentRecord& record);

    // Agents (CrowdAgents.cpp)
    AgentRecord* find(const rl::NavMeshAgent& agent) const;
    void addAgent(rl::NavMeshAgent& agent);
    void removeAgent(const rl::NavMeshAgent& agent);
    void makeCrowd(int capacity);
    void place(AgentRecord& record, const rl::Vec3& feet);
    void leaveCrowd(AgentRecord& record);
    void request(AgentRecord& record);
    AgentParams paramsOf(AgentRecord& record);
    void apply(AgentRecord& record, const AgentParams& params);
    void sync(AgentRecord& record);
    void readBack(AgentRecord& record, float dt);
    // Of the agents closing on one spot, lets the nearest step straight in. `rested`: the step's
    // update left out the agents at rest (`RestingAgents::leftOut`).
    void arbitrateArrivals(bool rested);
    void writePosition(AgentRecord& record, const rl::Vec3& feet);
};

} // namespace backends

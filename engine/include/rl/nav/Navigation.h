#pragma once

#include "rl/Math.h"

#include <limits>
#include <vector>

namespace rl {

class World;
class NavMeshAgent;
class NavMeshObstacle;
class NavMeshSource;

enum class NavMeshPathStatus {
    PathComplete, // the path reaches the asked end
    PathPartial,  // the end can't be reached; the path ends at the reachable point nearest to it
    PathInvalid,  // no path
};

// A path over the walkable surface: its corners in order, from the start to the end. Both ends are
// points of the surface (the asked points brought onto it).
struct NavPath {
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    std::vector<Vec3> corners;

    void clear() {
        status = NavMeshPathStatus::PathInvalid;
        corners.clear();
    }
};

// The answer of Navigation::samplePosition.
struct NavHit {
    Vec3 position;
    float distance = std::numeric_limits<float>::infinity();
    bool hit = false;
};

// The walkable surface of a world, its path finder and its walking agents, as the engine and the game
// see them. A backend builds the surface from the active NavMeshSource boxes (less the
// NavMeshObstacle boxes), walks the NavMeshAgents over it once per frame on scaled time, and sets
// itself as the world's navigation (World::setNavigation). Queries see every source and obstacle that
// came or went before them.
class Navigation {
public:
    virtual ~Navigation() = default;

    // The navigation of this world, or null when it has none.
    static Navigation* of(const World& world);

    // The corners of the shortest path from `from` to `to`, each end first brought onto the surface
    // (the nearest surface point within a few metres). True for a complete or a partial path; false,
    // with no corners and PathInvalid, when an end has no surface near it.
    virtual bool calculatePath(const Vec3& from, const Vec3& to, NavPath& path) = 0;
    // The nearest point of the surface within `maxDistance` metres of `position`.
    virtual bool samplePosition(const Vec3& position, NavHit& hit, float maxDistance) = 0;

    // Called by the components as they come and go (enabled on an active object, or not any more).
    virtual void sourceEnabled(NavMeshSource& source) = 0;
    virtual void sourceDisabled(NavMeshSource& source) = 0;
    virtual void obstacleEnabled(NavMeshObstacle& obstacle) = 0;
    virtual void obstacleDisabled(NavMeshObstacle& obstacle) = 0;
    virtual void agentEnabled(NavMeshAgent& agent) = 0;
    virtual void agentDisabled(NavMeshAgent& agent) = 0;

    // The agent's own requests (NavMeshAgent's operations end here).
    virtual bool agentSetDestination(NavMeshAgent& agent, const Vec3& target) = 0;
    virtual void agentResetPath(NavMeshAgent& agent) = 0;
    virtual bool agentWarp(NavMeshAgent& agent, const Vec3& position) = 0;
    // The agent's remaining distance while its state says the navigation gives it when asked.
    virtual float agentRemainingDistance(const NavMeshAgent& agent) = 0;
};

} // namespace rl

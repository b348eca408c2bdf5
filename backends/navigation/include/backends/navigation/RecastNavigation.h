#pragma once

#include "backends/navigation/NavigationSettings.h"
#include "rl/World.h"
#include "rl/nav/Navigation.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rl {
class NavMeshAgent;
}

namespace backends {

// The world's navigation on Recast, Detour and DetourCrowd. It sets itself as the world's
// rl::Navigation and adds itself as a system; it must be destroyed before its world.
//
// The walkable surface is built with Recast from the boxes of the active NavMeshSources, less the
// NavMeshObstacles, when they come or go: at the next update, or at the first query before it; once
// for any number of changes. Each frame (the system's update, after the components' Update and
// routines) the agents walk one frame of scaled time with DetourCrowd, and their objects are moved and
// turned. Same scene and same requests give the same positions, bit for bit.
class RecastNavigation final : public rl::WorldSystem, public rl::Navigation {
public:
    explicit RecastNavigation(rl::World& world, NavigationSettings settings = {});
    ~RecastNavigation() override;
    RecastNavigation(const RecastNavigation&) = delete;
    RecastNavigation& operator=(const RecastNavigation&) = delete;

    // rl::WorldSystem
    void update(rl::World& world) override;
    void objectDestroyed(rl::World& world, rl::GameObject& object) override;

    // rl::Navigation
    bool calculatePath(const rl::Vec3& from, const rl::Vec3& to, rl::NavPath& path) override;
    bool samplePosition(const rl::Vec3& position, rl::NavHit& hit, float maxDistance) override;
    void sourceEnabled(rl::NavMeshSource& source) override;
    void sourceDisabled(rl::NavMeshSource& source) override;
    void obstacleEnabled(rl::NavMeshObstacle& obstacle) override;
    void obstacleDisabled(rl::NavMeshObstacle& obstacle) override;
    void agentEnabled(rl::NavMeshAgent& agent) override;
    void agentDisabled(rl::NavMeshAgent& agent) override;
    bool agentSetDestination(rl::NavMeshAgent& agent, const rl::Vec3& target) override;
    void agentResetPath(rl::NavMeshAgent& agent) override;
    bool agentWarp(rl::NavMeshAgent& agent, const rl::Vec3& position) override;
    float agentRemainingDistance(const rl::NavMeshAgent& agent) override;

    // Walks the agents `dt` seconds now (update does it with the frame's scaled time).
    void step(float dt);
    // Builds the surface now from the active sources, whether or not they changed.
    void rebuild();
    // Builds the surface at the next update or query (after moving a source, say).
    void markDirty();

    bool hasSurface() const;
    int polygonCount() const;
    std::uint64_t buildCount() const;
    // The components of the crowd's agents, in crowd order (agents that stand on the surface).
    std::vector<rl::NavMeshAgent*> crowdAgents() const;
    // How many agents at rest the last step left out of the crowd's update (`reuseKnownResults`).
    int restingAgentCount() const;
    // How many crowd updates were left out, with every agent at rest and no path looked for, since
    // the crowd was made (`reuseKnownResults`).
    std::int64_t idleUpdateCount() const;
    // The agent's state in the crowd as bits, for comparing runs: its position, velocities, corridor,
    // corners, neighbours and timers (empty when it stands on no surface).
    std::vector<std::uint32_t> crowdStateBits(const rl::NavMeshAgent& agent) const;
    const NavigationSettings& settings() const;

    // Surfaces baked ahead (`routeline bake-surfaces`): a build whose boxes, cuts and settings are
    // those a file in `folder` was baked from loads that file instead, which gives the same surface
    // in a fraction of the time. With `write`, each surface built is written there too. The names of
    // the files used (loaded or written) so far, each once.
    void useBakedSurfaces(std::filesystem::path folder, bool write = false);
    const std::vector<std::string>& bakedFilesUsed() const;
    std::uint64_t bakedLoadCount() const;

    struct Impl;

private:
    rl::World& world_;
    std::unique_ptr<Impl> impl_;
};

} // namespace backends

/*
 * Keeps a Detour crowd and its walkable surface in step with the world's navigation components.
 * Enabling, disabling or destroying a source or obstacle just sets a dirty flag, and the next step
 * rebuilds surface and crowd together. A step then syncs the agent records, cuts the frame into
 * equal crowd updates, reads the results back and arbitrates arrivals. With reuseKnownResults set,
 * agents at rest are held out of those updates and their timers are advanced by hand.
 */
#include "backends/navigation/RecastNavigation.h"

#include "BakedSurfaces.h"
#include "NavigationImpl.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/nav/NavMeshAgent.h"
#include "rl/nav/NavMeshObstacle.h"
#include "rl/nav/NavMeshSource.h"

#include <algorithm>
#include <cmath>

namespace backends {

namespace {

// Compares addresses, so a component announced twice, say by the constructor's sweep and again
// later, is still listed once.
template <class T> void addOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) {
        list.push_back(&item);
    }
}

// Tells whether the item was listed, so that disabling an unlisted one doesn't cost a rebuild. The
// others keep their order, which is the order collect() takes them in.
template <class T> bool removeFrom(std::vector<T*>& list, const T& item) {
    const auto it = std::find(list.begin(), list.end(), &item);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

// A single NaN or infinity among the 24 coordinates rejects the whole box.
bool finiteCorners(const std::array<rl::Vec3, 8>& corners) {
    return std::all_of(corners.begin(), corners.end(), [](const rl::Vec3& c) { return isFinite(c); });
}

} // namespace

RecastNavigation::Impl::Impl(rl::World& w, NavigationSettings s) : world(w), settings(s) {}

RecastNavigation::RecastNavigation(rl::World& world, NavigationSettings settings)
    : world_(world), impl_(std::make_unique<Impl>(world, settings)) {
    world_.setNavigation(this);
    world_.addSystem(this);
    // Components that came before the navigation did.
    for (rl::GameObject* root : world_.allRoots()) {
        for (rl::NavMeshSource* s : root->GetComponentsInChildren<rl::NavMeshSource>()) {
            if (s->isActiveAndEnabled()) {
                sourceEnabled(*s);
            }
        }
        for (rl::NavMeshObstacle* o : root->GetComponentsInChildren<rl::NavMeshObstacle>()) {
            if (o->isActiveAndEnabled()) {
                obstacleEnabled(*o);
            }
        }
        for (rl::NavMeshAgent* a : root->GetComponentsInChildren<rl::NavMeshAgent>()) {
            if (a->isActiveAndEnabled()) {
                agentEnabled(*a);
            }
        }
    }
}

RecastNavigation::~RecastNavigation() {
    world_.removeSystem(this);
    // Another navigation may have taken this one's place in the world since; its registration must
    // survive.
    if (world_.navigation() == this) {
        world_.setNavigation(nullptr);
    }
    // The agents can outlive the navigation, so they are settled while the surface still exists,
    // and their state stops claiming a mesh or a speed.
    for (const auto& record : impl_->agents) {
        impl_->settleRemaining(*record);
        record->agent->navState().onNavMesh = false;
        record->agent->navState().velocity = {};
    }
}

void RecastNavigation::update(rl::World& world) {
    step(world.time().deltaTime);
}

void RecastNavigation::step(float dt) {
    Impl& d = *impl_;
    ++d.steps;
    // Comes before the syncing: a rebuild drops the crowd and sets the slots to -1, so places
    // given earlier in the step would be lost.
    d.ensureSurface();
    for (const auto& record : d.agents) {
        d.sync(*record);
    }
    bool rested = false; // this step's update left the agents at rest out
    // A zero, negative or non-finite dt skips the crowd, but the records are still synced and read
    // back.
    if (d.crowd && dt > 0 && std::isfinite(dt)) {
        const float maxStep = d.settings.maxCrowdStep > 0 ? d.settings.maxCrowdStep : dt;
        // (The world cuts long frames short already; a direct call is held to the same bound.)
        const int steps = std::clamp(static_cast<int>(std::ceil(dt / maxStep)), 1, 64);
        // With dt 0.05 and maxStep 0.02, ceil(2.5) gives 3 updates of about 0.0167. At the cap of
        // 64 an update can exceed maxStep: dt 2 asks for 100 and gets 64 of 0.03125.
        const float h = dt / static_cast<float>(steps);
        const bool rest = d.settings.reuseKnownResults;
        if (rest) {
            // Every agent in the crowd is one of ours, with its slot noted.
            d.inCrowd.clear();
            for (const auto& record : d.agents) {
                if (record->slot >= 0) {
                    d.inCrowd.push_back(record->slot);
                }
            }
            // Marks the resting agents inactive, so Detour's update passes them by. Nothing may
            // leave this block before release(), or they would stay inactive.
            d.resting.holdBack(*d.crowd, d.inCrowd);
        }
        for (int i = 0; i < steps; ++i) {
            if (rest) {
                // Must precede updateIdle(), because it may wake a group whose path is due for
                // tidying: 0.49 s waited plus an h of 0.02 passes the half second. Then not all
                // agents are held, and the update has to run.
                d.resting.beforeUpdate(h);
            }
            if (!rest || !d.resting.updateIdle(*d.crowd)) {
                d.crowd->update(h, nullptr);
                if (rest) {
                    d.resting.updated();
                }
            }
            if (rest) {
                // Runs even when the update was skipped, so the held agents' replanning and
                // tidying times count on as if they had been updated.
                d.resting.advance(h);
            }
        }
        if (rest) {
            d.resting.release();
            rested = true;
        }
    }
    for (const auto& record : d.agents) {
        d.readBack(*record, std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f);
    }
    d.arbitrateArrivals(rested);
}

void RecastNavigation::objectDestroyed(rl::World&, rl::GameObject& object) {
    // The components said goodbye in OnDisable already; this catches any that could not.
    Impl& d = *impl_;
    // Gathered first and removed afterwards, so that removeAgent() isn't called while the records
    // are being walked.
    std::vector<const rl::NavMeshAgent*> gone;
    for (const auto& record : d.agents) {
        if (record->agent->gameObject() == &object || record->agent->destroyed()) {
            gone.push_back(record->agent);
        }
    }
    for (const rl::NavMeshAgent* agent : gone) {
        d.removeAgent(*agent);
    }
    const auto onObject = [&](const rl::Component* c) {
        return c->gameObject() == &object || c->destroyed();
    };
    // Both lists can only shrink here, so comparing the summed sizes can't miss a removal.
    const std::size_t before = d.sources.size() + d.obstacles.size();
    std::erase_if(d.sources, onObject);
    std::erase_if(d.obstacles, onObject);
    if (d.sources.size() + d.obstacles.size() != before) {
        d.dirty = true;
    }
}

void RecastNavigation::sourceEnabled(rl::NavMeshSource& source) {
    addOnce(impl_->sources, source);
    impl_->dirty = true;
}

void RecastNavigation::sourceDisabled(rl::NavMeshSource& source) {
    if (removeFrom(impl_->sources, source)) {
        impl_->dirty = true;
    }
}

void RecastNavigation::obstacleEnabled(rl::NavMeshObstacle& obstacle) {
    addOnce(impl_->obstacles, obstacle);
    impl_->dirty = true;
}

void RecastNavigation::obstacleDisabled(rl::NavMeshObstacle& obstacle) {
    if (removeFrom(impl_->obstacles, obstacle)) {
        impl_->dirty = true;
    }
}

// Builds at once, dirty or not, and clears the flag.
void RecastNavigation::rebuild() {
    impl_->rebuild();
}

// Until ensureSurface() next runs, the old surface stays in use and polygonCount() still answers
// for it.
void RecastNavigation::markDirty() {
    impl_->dirty = true;
}

bool RecastNavigation::hasSurface() const {
    return impl_->surface != nullptr;
}

int RecastNavigation::polygonCount() const {
    return impl_->surface ? impl_->surface->polygons : 0;
}

// Counts rebuilds whose surface came from a baked file too; bakedLoadCount() gives those alone.
std::uint64_t RecastNavigation::buildCount() const {
    return impl_->builds;
}

const NavigationSettings& RecastNavigation::settings() const {
    return impl_->settings;
}

// Takes effect at the next rebuild; the present surface is kept. An empty folder turns baked files
// off, and without write they are read but not made.
void RecastNavigation::useBakedSurfaces(std::filesystem::path folder, bool write) {
    impl_->bakedFolder = std::move(folder);
    impl_->bakeWrites = write;
}

const std::vector<std::string>& RecastNavigation::bakedFilesUsed() const {
    return impl_->bakedUsed;
}

std::uint64_t RecastNavigation::bakedLoadCount() const {
    return impl_->bakedLoads;
}

int RecastNavigation::restingAgentCount() const {
    return impl_->resting.heldBack();
}

std::int64_t RecastNavigation::idleUpdateCount() const {
    return impl_->resting.idleUpdates();
}

// Floats come out as bit patterns, so comparing two results is exact and tells -0 from +0. The
// list is empty for an agent without a place in the crowd.
std::vector<std::uint32_t> RecastNavigation::crowdStateBits(const rl::NavMeshAgent& agent) const {
    std::vector<std::uint32_t> out;
    const AgentRecord* record = impl_->find(agent);
    if (impl_->crowd && record && record->slot >= 0) {
        RestingAgents::stateBits(*impl_->crowd->getAgent(record->slot), out);
    }
    return out;
}

std::vector<rl::NavMeshAgent*> RecastNavigation::crowdAgents() const {
    std::vector<rl::NavMeshAgent*> out;
    if (!impl_->crowd) {
        return out;
    }
    // Detour's count is the crowd's capacity, not its population, hence the test for active. The
    // agents come out in slot order.
    for (int i = 0; i < impl_->crowd->getAgentCount(); ++i) {
        const dtCrowdAgent* agent = impl_->crowd->getAgent(i);
        if (agent && agent->active) {
            if (const AgentRecord* record = AgentRecord::of(*agent)) {
                out.push_back(record->agent);
            }
        }
    }
    return out;
}

void RecastNavigation::Impl::ensureSurface() {
    if (dirty) {
        rebuild();
    }
}

SurfaceInput RecastNavigation::Impl::collect() {
    SurfaceInput input;
    // Refilled from the same source boxes as the input, so heights and surface describe the same
    // ground. Obstacles cut the input but not the heights.
    heights.clear();
    for (const rl::NavMeshSource* source : sources) {
        const std::array<rl::Vec3, 8> corners = source->box().worldCorners(*source->gameObject());
        if (!finiteCorners(corners)) {
            rl::logWarning("Navigation: the walkable box of '" + source->gameObject()->path() +
                           "' is not a finite place; it is left out");
            continue;
        }
        input.addBox(corners);
        heights.addBox(corners, settings.maxSlope);
    }
    for (const rl::NavMeshObstacle* obstacle : obstacles) {
        const std::array<rl::Vec3, 8> corners = obstacle->box().worldCorners(*obstacle->gameObject());
        if (!finiteCorners(corners)) {
            rl::logWarning("Navigation: the obstacle box of '" + obstacle->gameObject()->path() +
                           "' is not a finite place; it is left out");
            continue;
        }
        input.cutBox(corners, settings.maxClimb);
    }
    return input;
}

void RecastNavigation::Impl::rebuild() {
    for (const auto& record : agents) {
        settleRemaining(*record); // measured on the surface about to go
    }
    dirty = false;
    ++builds;
    for (const auto& record : agents) {
        // Slots index the crowd dropped below; -1 keeps step() and crowdStateBits() from using
        // them on the new one.
        record->slot = -1;
        record->tried = false;
    }
    // The crowd goes first because a dtCrowd points at the mesh it was set up on.
    crowd.reset();
    surface.reset();
    const SurfaceInput input = collect();
    if (!bakedFolder.empty() && !input.triangles.empty()) {
        const SurfaceKey key = surfaceKeyOf(input, settings);
        surface = loadBakedSurface(bakedFolder, key);
        bool used = surface != nullptr;
        if (surface) {
            ++bakedLoads;
        } else if (bakeWrites) {
            std::vector<unsigned char> data;
            surface = buildSurface(input, settings, &data);
            // If saving fails, the fresh surface is still used; just its file name goes unlisted.
            used = surface && saveBakedSurface(bakedFolder, key, data);
        }
        if (used) {
            const std::string name = bakedSurfaceFile(bakedFolder, key).filename().string();
            if (std::find(bakedUsed.begin(), bakedUsed.end(), name) == bakedUsed.end()) {
                bakedUsed.push_back(name);
            }
        }
    }
    if (!surface) {
        surface = buildSurface(input, settings);
    }
    // Takes the larger, so a rebuild doesn't shrink the crowd: a capacity of 128 against an
    // initial 64 stays 128.
    makeCrowd(std::max(crowdCapacity, settings.initialAgentCapacity));
}

} // namespace backends

#include "RestingAgents.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <type_traits>

namespace backends {

namespace {

#ifdef NDEBUG
constexpr bool kCheck = false;
#else
// Debug builds update every other group at rest anyway and check that it comes out as it went in.
constexpr bool kCheck = true;
#endif

// How long a path waits for its tidying (Detour's crowd: at least half a second).
constexpr float kTidyAfter = 0.5f;

std::uint32_t bitsOf(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

bool zero(const float* v) {
    return bitsOf(v[0]) == 0 && bitsOf(v[1]) == 0 && bitsOf(v[2]) == 0;
}

// Zero of either sign: what a stopped agent wants (its direction scaled by a speed of nought).
bool zeroOfAnySign(const float* v) {
    return ((bitsOf(v[0]) | bitsOf(v[1]) | bitsOf(v[2])) & 0x7fffffffu) == 0;
}

// Whether the crowd's update counts the agent's time towards tidying its path.
bool tidies(const dtCrowdAgent& agent) {
    return agent.state == DT_CROWDAGENT_STATE_WALKING && agent.targetState != DT_CROWDAGENT_TARGET_NONE &&
           agent.targetState != DT_CROWDAGENT_TARGET_VELOCITY &&
           (agent.params.updateFlags & DT_CROWD_OPTIMIZE_TOPO) != 0;
}

// Whether either of two agents could count the other among its neighbours: Detour looks for
// neighbours within the asking agent's collision query range, on the ground plane, and this looks a
// little further (a tenth of a percent and a centimetre: far beyond what its sums in floats can
// differ by) and at any height.
bool near(const RestingAgents::Reach& a, const RestingAgents::Reach& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    const float range = std::max(a.range, b.range) * 1.001f + 0.01f;
    return !(dx * dx + dz * dz > range * range); // anything not a number counts as near
}

// Whether the agent stands still and wants to: whatever the step's length, the update's sums keep it
// where it is (a velocity of +0 and a change of zero of either sign give +0 again, and it moves by
// nought). It was never sent anywhere, or its path ends at its target (the crowd plans a path again
// when one that ends short of its target has been kept for a while).
bool standsStill(const dtCrowdAgent& agent) {
    const dtPathCorridor& corridor = agent.corridor;
    if (!agent.active || agent.state == DT_CROWDAGENT_STATE_OFFMESH || !zero(agent.vel) ||
        !zeroOfAnySign(agent.nvel) || !zeroOfAnySign(agent.dvel) ||
        corridor.getPathCount() > RestingAgents::kMaxPathNoted) {
        return false;
    }
    return agent.targetState == DT_CROWDAGENT_TARGET_NONE ||
           (agent.targetState == DT_CROWDAGENT_TARGET_VALID && agent.state == DT_CROWDAGENT_STATE_WALKING &&
            corridor.getPathCount() > 0 && corridor.getLastPoly() == agent.targetRef);
}

} // namespace

bool RestingAgents::Snapshot::operator==(const Snapshot& o) const {
    return npath == o.npath && std::memcmp(agent.data(), o.agent.data(), agent.size()) == 0 &&
           std::memcmp(path.data(), o.path.data(), static_cast<std::size_t>(npath) * sizeof(dtPolyRef)) == 0;
}

bool RestingAgents::take(const dtCrowdAgent& agent, Snapshot& out) {
    if (!standsStill(agent)) {
        return false;
    }
    // All of it, as bytes, but the two times the update counts (the rest of what it keeps, the
    // unused ends of its lists included, stays as it is while the update finds nothing to change)...
    const auto* bytes = reinterpret_cast<const unsigned char*>(&agent);
    std::memcpy(out.agent.data(), bytes, sizeof(dtCrowdAgent));
    const float none = 0;
    const auto blank = [&](const float& field) {
        std::memcpy(out.agent.data() + (reinterpret_cast<const unsigned char*>(&field) - bytes), &none,
                    sizeof(float));
    };
    blank(agent.targetReplanTime);
    blank(agent.topologyOptTime);
    // ... and its corridor's polygons, which it keeps elsewhere.
    out.npath = agent.corridor.getPathCount();
    std::copy_n(agent.corridor.getPath(), out.npath, out.path.begin());
    return true;
}

void RestingAgents::stateBits(const dtCrowdAgent& agent, std::vector<std::uint32_t>& out) {
    out.clear();
    const auto putFloats = [&](const float* v, int count) {
        for (int i = 0; i < count; ++i) {
            out.push_back(bitsOf(v[i]));
        }
    };
    out.push_back(static_cast<std::uint32_t>(agent.active));
    out.push_back(static_cast<std::uint32_t>(agent.state));
    out.push_back(static_cast<std::uint32_t>(agent.targetState));
    out.push_back(static_cast<std::uint32_t>(agent.partial));
    out.push_back(agent.targetRef);
    putFloats(agent.targetPos, 3);
    out.push_back(bitsOf(agent.targetReplanTime));
    out.push_back(bitsOf(agent.topologyOptTime));
    putFloats(agent.npos, 3);
    putFloats(agent.vel, 3);
    putFloats(agent.nvel, 3);
    putFloats(agent.dvel, 3);
    putFloats(agent.disp, 3);
    out.push_back(bitsOf(agent.desiredSpeed));
    out.push_back(static_cast<std::uint32_t>(agent.nneis));
    for (int i = 0; i < agent.nneis; ++i) {
        out.push_back(static_cast<std::uint32_t>(agent.neis[i].idx));
        out.push_back(bitsOf(agent.neis[i].dist));
    }
    out.push_back(static_cast<std::uint32_t>(agent.ncorners));
    putFloats(agent.cornerVerts, 3 * agent.ncorners);
    for (int i = 0; i < agent.ncorners; ++i) {
        out.push_back(agent.cornerFlags[i]);
        out.push_back(agent.cornerPolys[i]);
    }
    const dtPathCorridor& corridor = agent.corridor;
    putFloats(corridor.getPos(), 3);
    putFloats(corridor.getTarget(), 3);
    out.push_back(static_cast<std::uint32_t>(corridor.getPathCount()));
    out.insert(out.end(), corridor.getPath(), corridor.getPath() + corridor.getPathCount());
    putFloats(agent.boundary.getCenter(), 3);
    out.push_back(static_cast<std::uint32_t>(agent.boundary.getSegmentCount()));
    for (int i = 0; i < agent.boundary.getSegmentCount(); ++i) {
        putFloats(agent.boundary.getSegment(i), 6);
    }
}

bool RestingAgents::seeks(const dtCrowdAgent& agent) {
    const dtPathCorridor& corridor = agent.corridor;
    return agent.targetState != DT_CROWDAGENT_TARGET_NONE &&
           !(agent.targetState == DT_CROWDAGENT_TARGET_VALID && corridor.getPathCount() > 0 &&
             corridor.getLastPoly() == agent.targetRef);
}

void RestingAgents::changingTarget(const dtCrowdAgent& agent) {
    offMesh_ = offMesh_ || agent.state == DT_CROWDAGENT_STATE_OFFMESH;
    if (!agent.active || !seeks(agent)) {
        return;
    }
    seekNext_ = true;
    if (agent.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH &&
        agent.targetPathqRef != DT_PATHQ_INVALID) {
        leftBehind_.push_back(agent.targetPathqRef);
    }
}

bool RestingAgents::updateIdle(const dtCrowd& crowd) {
    if (offMesh_ || held_ != static_cast<int>(agents_.size())) {
        return false;
    }
    if (!leftBehind_.empty()) {
        // The queue answers a failure for a handle it doesn't know (or for a request that failed,
        // which it drops after three updates).
        const dtPathQueue* queue = crowd.getPathQueue();
        std::erase_if(leftBehind_,
                      [&](dtPathQueueRef ref) { return queue->getRequestStatus(ref) == DT_FAILURE; });
        seekNext_ = true;
        return false;
    }
    if (seeking_ || seekNext_ || updates_ < lastSeeking_ + kQueueSettles) {
        return false;
    }
    ++idleUpdates_;
    return true;
}

void RestingAgents::updated() {
    if (seeking_ || seekNext_) {
        lastSeeking_ = updates_;
        seekNext_ = false;
    }
    ++updates_;
}

void RestingAgents::reset() {
    slots_.clear();
    groupsKnown_ = false;
    updates_ = 0;
    lastSeeking_ = -kQueueSettles;
    seeking_ = false;
    seekNext_ = false;
    offMesh_ = false;
    leftBehind_.clear();
    active_.clear();
    agents_.clear();
    held_ = 0;
}

bool RestingAgents::matches(dtCrowdAgent& agent, const Snapshot& noted) {
    const dtPathCorridor& corridor = agent.corridor;
    if (corridor.getPathCount() != noted.npath ||
        !std::equal(corridor.getPath(), corridor.getPath() + noted.npath, noted.path.begin())) {
        return false;
    }
    // Compared as noted: with its two times blanked for the comparison, and put back bit for bit.
    const float replanTime = agent.targetReplanTime;
    const float tidyTime = agent.topologyOptTime;
    agent.targetReplanTime = 0;
    agent.topologyOptTime = 0;
    const bool same = std::memcmp(&agent, noted.agent.data(), sizeof(dtCrowdAgent)) == 0;
    agent.targetReplanTime = replanTime;
    agent.topologyOptTime = tidyTime;
    return same;
}

int RestingAgents::root(int i) {
    while (parent_[static_cast<std::size_t>(i)] != i) {
        int& p = parent_[static_cast<std::size_t>(i)];
        p = parent_[static_cast<std::size_t>(p)];
        i = p;
    }
    return i;
}

bool RestingAgents::crowded(const dtCrowd& crowd) {
    // Detour's grid gives the agents whose boxes touch the cells of the asking agent's search box,
    // as many as the limit. Each of them is within the search range plus a cell plus its own radius
    // on either axis (this looks a little further still). Only a search that could find one of
    // those left out could find others in their stead.
    const float cell = crowd.getGrid()->getCellSize();
    const auto inBox = [&](std::size_t a, std::size_t b) {
        const float reach = (reach_[a].range + cell + reach_[b].radius) * 1.001f + 0.01f;
        return !(std::abs(reach_[a].x - reach_[b].x) > reach) &&
               !(std::abs(reach_[a].z - reach_[b].z) > reach);
    };
    const auto resting = [&](std::size_t i) {
        return rests_[static_cast<std::size_t>(root(static_cast<int>(i)))] != 0;
    };
    for (std::size_t a = 0; a < agents_.size(); ++a) {
        if (resting(a) || agents_[a]->state != DT_CROWDAGENT_STATE_WALKING) {
            continue; // left out, or it asks for no neighbours
        }
        bool findsResting = false;
        for (std::size_t b = 0; b < agents_.size() && !findsResting; ++b) {
            findsResting = resting(b) && inBox(a, b);
        }
        if (!findsResting) {
            continue;
        }
        int found = 0;
        for (std::size_t b = 0; b < agents_.size(); ++b) {
            found += inBox(a, b) ? 1 : 0;
        }
        if (found > kSearchLimit) {
            return true;
        }
    }
    return false;
}

void RestingAgents::holdBack(dtCrowd& crowd, const std::vector<int>& inCrowd) {
    held_ = 0;
    ++step_;
    grouped_ = false;
    const int n = crowd.getAgentCount();
    if (static_cast<int>(slots_.size()) != n) {
        slots_.assign(static_cast<std::size_t>(n), Slot{});
    }
    // The crowd's update takes its active agents in the order of their slots.
    active_.assign(inCrowd.begin(), inCrowd.end());
    std::sort(active_.begin(), active_.end());
    agents_.clear();
    for (const int i : active_) {
        agents_.push_back(crowd.getEditableAgent(i));
    }
#ifndef NDEBUG
    // (They are all of the crowd's active agents.)
    int count = 0;
    for (int i = 0; i < n; ++i) {
        count += crowd.getAgent(i)->active ? 1 : 0;
    }
    assert(count == static_cast<int>(active_.size()));
    assert(std::all_of(agents_.begin(), agents_.end(), [](const dtCrowdAgent* a) { return a->active; }));
#endif
    const std::size_t m = agents_.size();
    reach_.resize(m);
    bool anyMayRest = false;
    seeking_ = false;
    for (std::size_t k = 0; k < m; ++k) {
        Slot& s = slots_[static_cast<std::size_t>(active_[k])];
        dtCrowdAgent& agent = *agents_[k];
        seeking_ = seeking_ || seeks(agent);
        offMesh_ = offMesh_ || agent.state == DT_CROWDAGENT_STATE_OFFMESH;
        // Left out of all of the last step's updates, and not changed since: as it was when that
        // step found it as noted, but for the two times the comparison leaves out.
        const bool asHeld = s.held && s.step == step_ - 1 && !s.touched;
        s.touched = false;
        s.held = false;
        s.verifying = false;
        // Only an agent that was in the crowd in the step before, continuously, counts as known.
        if (s.step != step_ - 1) {
            s.known = false;
            s.atRest = false;
        }
        s.step = step_;
        // As its last update left it (so nothing of its own changed since), which left it standing
        // still (what that asks of it is in what is compared)...
        assert(!asHeld || (s.known && matches(agent, s.after[s.latest])));
        s.unchanged = s.known && (asHeld || matches(agent, s.after[s.latest]));
        // ... or, if not, whether it stands still now.
        s.still = s.unchanged || standsStill(agent);
        assert(!s.unchanged || standsStill(agent));
        anyMayRest = anyMayRest || (s.unchanged && s.atRest);
        reach_[k] = {agent.npos[0], agent.npos[2], agent.params.collisionQueryRange, agent.params.radius};
    }
    if (!anyMayRest) {
        return; // (the groups are found after the update if someone comes to rest)
    }
    group();
    bool anyRests = false;
    for (std::size_t k = 0; k < m; ++k) {
        anyRests = anyRests || rests_[static_cast<std::size_t>(root(static_cast<int>(k)))];
    }
    if (!anyRests || (m > kSearchLimit && crowded(crowd))) {
        return;
    }
    const bool verify = kCheck && (++verifyTurn_ & 1u) != 0;
    for (std::size_t k = 0; k < m; ++k) {
        if (!rests_[static_cast<std::size_t>(root(static_cast<int>(k)))]) {
            continue;
        }
        Slot& s = slots_[static_cast<std::size_t>(active_[k])];
        dtCrowdAgent* agent = agents_[k];
        if (verify) {
            s.verifying = true;
            s.replanTime = agent->targetReplanTime;
        } else {
            s.held = true;
            agent->active = false;
            ++held_;
        }
    }
}

void RestingAgents::group() {
    // The groups: agents near one another, and near those, and so on, where they stood when the step
    // began. A group is named after its lowest slot (the agents come in the order of their slots).
    // (Two agents neither of which stands still are left apart: a group with one of them can't rest
    // now, nor in the next step, whose groups at rest must be this step's groups of agents at rest.)
    grouped_ = true;
    const std::size_t m = agents_.size();
    still_.resize(m);
    for (std::size_t k = 0; k < m; ++k) {
        still_[k] = slots_[static_cast<std::size_t>(active_[k])].still ? 1 : 0;
    }
    // The same agents, standing still or not as then, and reaching as far from the same places (bit
    // for bit) as when the groups were last found make the same groups: those are kept.
    const bool asBefore =
        groupsKnown_ && groupedActive_ == active_ && groupedStill_ == still_ &&
        (m == 0 || std::memcmp(groupedReach_.data(), reach_.data(), m * sizeof(Reach)) == 0);
    if (!asBefore) {
        parent_.resize(m);
        size_.assign(m, 0);
        for (std::size_t k = 0; k < m; ++k) {
            parent_[k] = static_cast<int>(k);
        }
        for (std::size_t a = 0; a < m; ++a) {
            const bool stillA = still_[a] != 0;
            for (std::size_t b = a + 1; b < m; ++b) {
                if (!stillA && still_[b] == 0) {
                    continue;
                }
                if (near(reach_[a], reach_[b])) {
                    const int ra = root(static_cast<int>(a));
                    const int rb = root(static_cast<int>(b));
                    if (ra != rb) {
                        parent_[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);
                    }
                }
            }
        }
        for (std::size_t k = 0; k < m; ++k) {
            ++size_[static_cast<std::size_t>(root(static_cast<int>(k)))];
        }
        groupedActive_ = active_;
        groupedStill_ = still_;
        groupedReach_.assign(reach_.begin(), reach_.end());
        groupsKnown_ = true;
    }
    rests_.assign(m, 1);
    for (std::size_t k = 0; k < m; ++k) {
        const std::size_t r = static_cast<std::size_t>(root(static_cast<int>(k)));
        Slot& s = slots_[static_cast<std::size_t>(active_[k])];
        const int groupName = active_[r];
        // At rest, unchanged since, and in the same group as then (so its neighbours are the same).
        if (!(s.unchanged && s.atRest && s.group == groupName && s.groupSize == size_[r])) {
            rests_[r] = 0;
        }
        s.group = groupName;
        s.groupSize = size_[r];
        s.root = static_cast<int>(r);
    }
}

void RestingAgents::putBack(int root) {
    for (std::size_t i = 0; i < active_.size(); ++i) {
        Slot& s = slots_[static_cast<std::size_t>(active_[i])];
        if (s.root != root) {
            continue;
        }
        s.verifying = false; // (its tidied path is not its path at rest)
        if (s.held) {
            s.held = false;
            agents_[i]->active = true;
            --held_;
        }
    }
}

void RestingAgents::beforeUpdate(float dt) {
    if (held_ == 0 && !kCheck) {
        return;
    }
    // The path the update tidies: the first of those waiting longest, if that is half a second,
    // counted as the update counts it.
    int tidied = -1;
    float longest = 0;
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        const dtCrowdAgent& agent = *agents_[i];
        if (!tidies(agent)) {
            continue;
        }
        const float waited = agent.topologyOptTime + dt;
        if (waited >= kTidyAfter && (tidied < 0 || waited > longest)) {
            tidied = static_cast<int>(i);
            longest = waited;
        }
    }
    if (tidied >= 0) {
        const Slot& s = slots_[static_cast<std::size_t>(active_[static_cast<std::size_t>(tidied)])];
        if (s.held || s.verifying) {
            putBack(s.root);
        }
    }
}

void RestingAgents::advance(float dt) {
    if (held_ == 0 && !kCheck) {
        return;
    }
    for (std::size_t i = 0; i < active_.size(); ++i) {
        Slot& s = slots_[static_cast<std::size_t>(active_[i])];
        if (!s.held && !s.verifying) {
            continue;
        }
        dtCrowdAgent* agent = agents_[i];
        // The update counts the time since the last plan for every agent on the surface, sent
        // anywhere or not.
        if (agent->state == DT_CROWDAGENT_STATE_WALKING) {
            if (s.held) {
                agent->targetReplanTime += dt;
            } else {
                s.replanTime += dt;
            }
        }
        // ... and the time towards tidying its path, for an agent with a path.
        if (s.held && tidies(*agent)) {
            agent->topologyOptTime += dt;
        }
    }
}

void RestingAgents::release() {
    bool anyAtRest = false;
    for (std::size_t i = 0; i < active_.size(); ++i) {
        Slot& s = slots_[static_cast<std::size_t>(active_[i])];
        dtCrowdAgent* agent = agents_[i];
        if (s.held) {
            agent->active = true; // as it was: its last update's outcome stands
            anyAtRest = true;
            continue;
        }
        Snapshot& now = s.after[1 - s.latest];
        const bool still = take(*agent, now);
        const bool asLeft = still && now == s.after[s.latest];
        if (s.verifying) {
            // A group at rest came out of the update as it went in.
            assert(asLeft);
            assert(bitsOf(agent->targetReplanTime) == bitsOf(s.replanTime));
        }
        // Found as the update before left it, and left so again.
        s.atRest = s.unchanged && asLeft;
        anyAtRest = anyAtRest || s.atRest;
        s.known = still;
        if (still) {
            s.latest = 1 - s.latest;
        }
    }
    if (anyAtRest && !grouped_) {
        group(); // for the next step, which rests only the same groups
    }
}

} // namespace backends

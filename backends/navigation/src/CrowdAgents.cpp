#include "NavigationImpl.h"
#include "backends/navigation/RecastNavigation.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/nav/NavMeshAgent.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace backends {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Someone else moved the agent's object further than this since the agent last put it: it goes along.
constexpr float kMovedByOthers = 1e-3f;
// An agent standing at its stopping distance walks again once pushed this much further away.
constexpr float kRewalkMargin = 0.2f;
// Slower than this, the agent keeps facing the way it faces.
constexpr float kTurnSpeed = 0.1f;
// The crowd slows an agent down over the last two radii before its destination. There the others'
// pushes would outweigh its own pace and could hold it off the spot for good, so from there on it
// steps straight in (the arrival radius, in radii).
constexpr float kArrivalRadii = 2.0f;
// How hard the others push an agent aside, at most, as a share of its own speed: it always makes
// headway towards its destination.
constexpr float kSeparationShare = 0.5f;
constexpr float kSeparationWeight = 2.0f;

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

rl::Vec3 feetOf(const rl::NavMeshAgent& agent) {
    return agent.transform().position() - rl::Vec3::up() * finiteOr(agent.baseOffset, 0.0f);
}

// The path along a corridor is never shorter than the straight line from its start to its end; this
// much shorter (a tenth of a percent and a centimetre) is far beyond what adding up its legs in floats
// can lose. True when the length is surely more than `metres`.
bool farBeyond(const dtCrowdAgent& agent, float metres) {
    const float straight = rl::distance(toVec3(agent.corridor.getPos()), toVec3(agent.corridor.getTarget()));
    return straight * 0.999f - 0.01f > metres;
}

std::uint32_t bitsOf(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

bool sameBits(const rl::Vec3& a, const rl::Vec3& b) {
    return bitsOf(a.x) == bitsOf(b.x) && bitsOf(a.y) == bitsOf(b.y) && bitsOf(a.z) == bitsOf(b.z);
}

// The world place of the object's parent as its bits (none without a parent): with its own local
// position, what its world position is worked out from.
void takeParentPlace(const rl::GameObject& object, std::vector<std::uint32_t>& out) {
    out.clear();
    if (const rl::GameObject* parent = object.parent()) {
        const rl::Transform& t = parent->transform();
        const rl::Vec3 p = t.position();
        const rl::Quat q = t.rotation();
        const rl::Vec3 s = t.lossyScale();
        out = {bitsOf(p.x), bitsOf(p.y), bitsOf(p.z), bitsOf(q.x), bitsOf(q.y),
               bitsOf(q.z), bitsOf(q.w), bitsOf(s.x), bitsOf(s.y), bitsOf(s.z)};
    }
}

bool sameParentPlace(const rl::GameObject& object, const std::vector<std::uint32_t>& values) {
    const rl::GameObject* parent = object.parent();
    if (!parent) {
        return values.empty();
    }
    if (values.size() != 10) {
        return false;
    }
    const rl::Transform& t = parent->transform();
    const rl::Vec3 p = t.position();
    const rl::Quat q = t.rotation();
    const rl::Vec3 s = t.lossyScale();
    const std::uint32_t* v = values.data();
    return v[0] == bitsOf(p.x) && v[1] == bitsOf(p.y) && v[2] == bitsOf(p.z) && v[3] == bitsOf(q.x) &&
           v[4] == bitsOf(q.y) && v[5] == bitsOf(q.z) && v[6] == bitsOf(q.w) && v[7] == bitsOf(s.x) &&
           v[8] == bitsOf(s.y) && v[9] == bitsOf(s.z);
}

void clearPath(rl::NavAgentState& state) {
    state.wantsPath = false;
    state.pathPending = false;
    state.hasPath = false;
    state.pathStatus = rl::NavMeshPathStatus::PathInvalid;
    state.remainingDistance = 0;
    state.remainingDeferred = false;
}

} // namespace

AgentRecord* AgentRecord::of(const dtCrowdAgent& agent) {
    auto* record = static_cast<AgentRecord*>(agent.params.userData);
    return record && record->tag == kTag ? record : nullptr;
}

AgentRecord* RecastNavigation::Impl::find(const rl::NavMeshAgent& agent) const {
    const auto it = agentIndex.find(&agent);
    return it == agentIndex.end() ? nullptr : it->second;
}

void RecastNavigation::Impl::addAgent(rl::NavMeshAgent& agent) {
    if (find(agent)) {
        return;
    }
    auto record = std::make_unique<AgentRecord>();
    record->agent = &agent;
    AgentRecord& r = *record;
    agents.push_back(std::move(record));
    agentIndex[&agent] = &r;
    if (dirty) {
        // A rebuild is due (a scene coming up enables sources and agents in turn): it places
        // everyone at once, instead of a rebuild for every agent.
        return;
    }
    if (crowd && static_cast<int>(agents.size()) > crowdCapacity) {
        makeCrowd(crowdCapacity * 2); // places everyone, the new agent too
    } else {
        place(r, feetOf(agent));
    }
}

void RecastNavigation::Impl::removeAgent(const rl::NavMeshAgent& agent) {
    AgentRecord* record = find(agent);
    if (!record) {
        return;
    }
    leaveCrowd(*record);
    rl::NavAgentState& state = record->agent->navState();
    clearPath(state);
    state.velocity = {};
    agentIndex.erase(&agent);
    std::erase_if(agents, [&](const std::unique_ptr<AgentRecord>& r) { return r.get() == record; });
}

void RecastNavigation::Impl::makeCrowd(int capacity) {
    crowd.reset();
    resting.reset();
    for (const auto& record : agents) {
        record->slot = -1;
        record->tried = false;
        record->agent->navState().onNavMesh = false;
    }
    crowdCapacity = std::max(capacity, 1);
    while (crowdCapacity < static_cast<int>(agents.size())) {
        crowdCapacity *= 2;
    }
    if (!surface) {
        return;
    }
    crowd.reset(dtAllocCrowd());
    if (!crowd || !crowd->init(crowdCapacity, settings.maxAgentRadius, surface->mesh.get())) {
        crowd.reset();
        rl::logError("Navigation: the crowd of " + std::to_string(crowdCapacity) +
                     " agents couldn't be set up");
        return;
    }
    // The avoidance settings of the four qualities, cheap to best.
    const unsigned char divs[4] = {5, 5, 7, 7};
    const unsigned char rings[4] = {2, 2, 2, 3};
    const unsigned char depth[4] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams params;
        std::memcpy(&params, crowd->getObstacleAvoidanceParams(i), sizeof(params));
        params.velBias = 0.5f;
        params.adaptiveDivs = divs[i];
        params.adaptiveRings = rings[i];
        params.adaptiveDepth = depth[i];
        crowd->setObstacleAvoidanceParams(i, &params);
    }
    for (const auto& record : agents) {
        place(*record, feetOf(*record->agent));
    }
}

AgentParams RecastNavigation::Impl::paramsOf(AgentRecord& record) {
    const rl::NavMeshAgent& a = *record.agent;
    AgentParams p;
    const std::uint32_t fields[4] = {bitsOf(a.radius), bitsOf(a.height), bitsOf(a.speed),
                                     bitsOf(a.acceleration)};
    if (settings.reuseKnownResults && record.hasClamped &&
        std::memcmp(fields, record.clampedFrom, sizeof(fields)) == 0) {
        // The same fields as last time: the same values in range, and any warning given already.
        p.radius = record.clamped.radius;
        p.height = record.clamped.height;
        p.speed = record.clamped.speed;
        p.acceleration = record.clamped.acceleration;
    } else {
        std::string bad;
        const auto take = [&](const char* name, float value, float lo, float hi) {
            const float clamped = std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
            if (clamped != value && bad.empty()) {
                bad = std::string(name) + " " + std::to_string(value) + " is out of range (" +
                      std::to_string(lo) + " to " + std::to_string(hi) + "); " + std::to_string(clamped) +
                      " is used";
            }
            return clamped;
        };
        p.radius = take("radius", a.radius, 0.05f, settings.maxAgentRadius);
        p.height = take("height", a.height, 0.1f, 100.0f);
        p.speed = take("speed", a.speed, 0.0f, 1000.0f);
        p.acceleration = take("acceleration", a.acceleration, 0.0f, 10000.0f);
        if (!bad.empty() && !record.warned) {
            record.warned = true;
            rl::logWarning("Navigation: the NavMeshAgent of '" + a.gameObject()->path() + "': " + bad);
        }
        std::memcpy(record.clampedFrom, fields, sizeof(fields));
        record.clamped = p;
        record.hasClamped = true;
    }
    p.standing = a.isStopped || record.arrived;
    p.closing = record.closing;
    p.stepping = record.stepping;
    if (settings.reuseKnownResults && crowd && record.slot >= 0) {
        // An agent that was never sent anywhere has no target, wants no speed and no velocity: its
        // velocity planning samples nothing but standing still (every candidate is zero), which is
        // what it gets without planning too. The crowd keeps all three as they are until the agent
        // is sent somewhere, which changes them before the next crowd update.
        const dtCrowdAgent* ag = crowd->getAgent(record.slot);
        p.idle = ag && ag->active && ag->targetState == DT_CROWDAGENT_TARGET_NONE &&
                 ag->desiredSpeed == 0.0f && std::bit_cast<std::uint32_t>(ag->dvel[0]) == 0 &&
                 std::bit_cast<std::uint32_t>(ag->dvel[1]) == 0 &&
                 std::bit_cast<std::uint32_t>(ag->dvel[2]) == 0;
    }
    return p;
}

namespace {

dtCrowdAgentParams toDetour(const AgentParams& p, AgentRecord& record, int avoidanceQuality) {
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.acceleration;
    // A standing agent keeps its path and brakes; others still push it aside.
    d.maxSpeed = p.standing ? 0.0f : p.speed;
    d.collisionQueryRange = p.radius * 12.0f;
    d.pathOptimizationRange = p.radius * 30.0f;
    d.separationWeight = std::min(kSeparationWeight, kSeparationShare * p.speed);
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (p.stepping) {
        // Stepping in: it sees no one, so nothing pushes or steers it off the spot; the others see it
        // and make way.
        d.collisionQueryRange = p.radius * 0.01f;
    } else {
        d.updateFlags |= DT_CROWD_SEPARATION;
    }
    // Steering around walls would keep it from a destination near the surface's edge: the last steps
    // go straight, as the corridor allows.
    if (!p.standing && !p.closing && !p.idle) {
        d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    }
    d.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(avoidanceQuality, 0, 3));
    d.queryFilterType = 0;
    d.userData = &record;
    return d;
}

} // namespace

void RecastNavigation::Impl::apply(AgentRecord& record, const AgentParams& params) {
    if (!crowd || record.slot < 0 || params == record.applied) {
        return;
    }
    const dtCrowdAgentParams d = toDetour(params, record, settings.avoidanceQuality);
    crowd->updateAgentParameters(record.slot, &d);
    resting.touched(record.slot);
    record.applied = params;
}

void RecastNavigation::Impl::place(AgentRecord& record, const rl::Vec3& feet) {
    leaveCrowd(record);
    rl::NavAgentState& state = record.agent->navState();
    if (!crowd) {
        return;
    }
    dtPolyRef ref = 0;
    rl::Vec3 spot;
    if (!nearest(feet, ref, spot)) {
        record.tried = true;
        record.triedAt = feet;
        state.velocity = {};
        return;
    }
    const AgentParams params = paramsOf(record);
    const dtCrowdAgentParams d = toDetour(params, record, settings.avoidanceQuality);
    record.slot = crowd->addAgent(DtPoint(spot), &d);
    resting.touched(record.slot);
    if (record.slot < 0) {
        rl::logError("Navigation: no room in the crowd for '" + record.agent->gameObject()->path() + "'");
        return;
    }
    record.applied = params;
    record.tried = false;
    state.onNavMesh = true;
    writePosition(record, spot);
    if (state.wantsPath) {
        request(record);
    }
}

void RecastNavigation::Impl::leaveCrowd(AgentRecord& record) {
    if (crowd && record.slot >= 0) {
        resting.changingTarget(*crowd->getAgent(record.slot));
        crowd->removeAgent(record.slot);
        resting.touched(record.slot);
    }
    record.slot = -1;
    record.agent->navState().onNavMesh = false;
}

void RecastNavigation::Impl::request(AgentRecord& record) {
    rl::NavAgentState& state = record.agent->navState();
    dtPolyRef ref = 0;
    rl::Vec3 spot;
    if (!nearest(state.destination, ref, spot)) {
        clearPath(state);
        return;
    }
    state.destination = spot;
    state.wantsPath = true;
    state.pathPending = true;
    state.remainingDistance = kInfinity;
    state.remainingDeferred = false;
    record.arrived = false;
    record.closing = false;
    if (crowd && record.slot >= 0) {
        resting.changingTarget(*crowd->getAgent(record.slot));
        crowd->requestMoveTarget(record.slot, ref, DtPoint(spot));
        resting.touched(record.slot);
        apply(record, paramsOf(record));
    }
}

void RecastNavigation::Impl::sync(AgentRecord& record) {
    rl::NavMeshAgent& a = *record.agent;
    if (!crowd) {
        return;
    }
    if (record.slot < 0) {
        const rl::Vec3 feet = feetOf(a);
        if (!record.tried || !(feet == record.triedAt)) {
            place(record, feet);
        }
        return;
    }
    if (a.updatePosition && record.hasWritten &&
        (a.transform().position() - record.written).sqrLength() > kMovedByOthers * kMovedByOthers) {
        // The object was moved by someone else: the agent goes along and walks on from there.
        leaveCrowd(record);
        place(record, feetOf(a));
        if (record.slot < 0) {
            return;
        }
    }
    record.synced = paramsOf(record);
    record.syncedIn = steps;
    apply(record, record.synced);
}

void RecastNavigation::Impl::writePosition(AgentRecord& record, const rl::Vec3& feet) {
    rl::NavMeshAgent& a = *record.agent;
    if (!a.updatePosition) {
        return;
    }
    rl::Transform& t = a.transform();
    const rl::Vec3 at = feet + rl::Vec3::up() * finiteOr(a.baseOffset, 0.0f);
    if (settings.reuseKnownResults && record.hasWritten && !t.watched() && sameBits(at, record.putAt) &&
        sameBits(t.localPosition(), record.putLocal) && sameParentPlace(*a.gameObject(), record.putParent)) {
        // The same position given under the same parent's place gives the same local position
        // again: the object stands at `written` already.
        return;
    }
    t.setPosition(at);
    record.written = t.position();
    record.hasWritten = true;
    record.putAt = at;
    record.putLocal = t.localPosition();
    takeParentPlace(*a.gameObject(), record.putParent);
}

void RecastNavigation::Impl::readBack(AgentRecord& record, float dt) {
    rl::NavMeshAgent& a = *record.agent;
    rl::NavAgentState& state = a.navState();
    if (!crowd || record.slot < 0) {
        state.onNavMesh = false;
        state.velocity = {};
        state.hasPath = false;
        return;
    }
    const dtCrowdAgent* ag = crowd->getAgent(record.slot);
    if (!ag || !ag->active) {
        return;
    }
    state.onNavMesh = ag->state != DT_CROWDAGENT_STATE_INVALID;
    state.velocity = toVec3(ag->vel);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) {
        state.remainingDeferred = false;
    }
    switch (ag->targetState) {
    case DT_CROWDAGENT_TARGET_REQUESTING:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
        state.pathPending = true;
        state.remainingDistance = kInfinity;
        break;
    case DT_CROWDAGENT_TARGET_VALID: {
        state.pathPending = false;
        state.hasPath = true;
        state.pathStatus =
            ag->partial ? rl::NavMeshPathStatus::PathPartial : rl::NavMeshPathStatus::PathComplete;
        const float stopAt = std::max(finiteOr(a.stoppingDistance, 0.0f), 0.0f);
        const float closeAt = kArrivalRadii * record.applied.radius;
        if (settings.reuseKnownResults && !takeCorridor(record, *ag) &&
            farBeyond(*ag, std::max(closeAt, stopAt > 0 ? stopAt + kRewalkMargin : 0.0f))) {
            // Further to go than any decision below looks at, whatever the exact length: it is not
            // closing, and not standing at its stopping distance. The length is worked out if asked.
            state.remainingDistance = kInfinity;
            state.remainingDeferred = true;
            record.arrived = false;
            record.closing = false;
            break;
        }
        state.remainingDistance =
            settings.reuseKnownResults ? remainingOfCorridor(record) : remainingAlong(*ag);
        state.remainingDeferred = false;
        if (stopAt <= 0) {
            record.arrived = false;
        } else if (!record.arrived && state.remainingDistance <= stopAt) {
            record.arrived = true;
        } else if (record.arrived && state.remainingDistance > stopAt + kRewalkMargin) {
            record.arrived = false;
        }
        record.closing = state.remainingDistance < closeAt;
        break;
    }
    case DT_CROWDAGENT_TARGET_FAILED:
        clearPath(state);
        record.closing = false;
        break;
    default: // none: no destination, or it was dropped
        state.pathPending = false;
        state.hasPath = false;
        state.remainingDistance = 0;
        record.closing = false;
        break;
    }
    writePosition(record, exactOf(record, ag->npos));

    if (!a.updateRotation || dt <= 0) {
        return;
    }
    const rl::Vec3 flat{state.velocity.x, 0, state.velocity.z};
    if (flat.sqrLength() < kTurnSpeed * kTurnSpeed) {
        return;
    }
    const rl::Vec3 forward = a.transform().forward();
    const float want = std::atan2(flat.x, flat.z) * rl::kRad2Deg;
    const float facing = forward.x * forward.x + forward.z * forward.z > 1e-8f
                             ? std::atan2(forward.x, forward.z) * rl::kRad2Deg
                             : want;
    const float maxTurn = std::max(finiteOr(a.angularSpeed, 0.0f), 0.0f) * dt;
    const float turn = std::clamp(std::remainder(want - facing, 360.0f), -maxTurn, maxTurn);
    if (turn != 0) {
        a.transform().setRotation(rl::Quat::euler(0, facing + turn, 0));
    }
}

void RecastNavigation::Impl::arbitrateArrivals(bool rested) {
    std::vector<AgentRecord*>& closing = closingScratch;
    closing.clear();
    for (const auto& record : agents) {
        if (record->slot >= 0 && record->closing) {
            closing.push_back(record.get());
        }
    }
    // Two agents whose destinations are closer than their radii make for one spot: the one nearer it
    // goes first (on a tie, the one that came first), the other waits its turn among the rest.
    for (std::size_t i = 0; i < closing.size(); ++i) {
        AgentRecord& a = *closing[i];
        const rl::NavAgentState& sa = a.agent->navState();
        bool first = true;
        for (std::size_t j = 0; j < closing.size() && first; ++j) {
            const AgentRecord& b = *closing[j];
            const rl::NavAgentState& sb = b.agent->navState();
            const float apart = a.applied.radius + b.applied.radius;
            if (i == j || (sa.destination - sb.destination).sqrLength() >= apart * apart) {
                continue;
            }
            first = !(sb.remainingDistance < sa.remainingDistance ||
                      (sb.remainingDistance == sa.remainingDistance && j < i));
        }
        a.stepping = first;
    }
    for (const auto& record : agents) {
        if (!record->closing) {
            record->stepping = false;
        }
        const AgentParams& synced = record->synced;
        if (rested && record->syncedIn == steps && resting.leftOut(record->slot) &&
            synced.standing == (record->agent->isStopped || record->arrived) &&
            synced.closing == record->closing && synced.stepping == record->stepping) {
            // Given its parameters before this step's update, which left it out (its crowd agent
            // is as it was, and so is all else they come from but what is compared here): the same
            // parameters again.
#ifndef NDEBUG
            const AgentParams now = paramsOf(*record);
            assert(now == synced && record->applied == synced);
#endif
            continue;
        }
        apply(*record, paramsOf(*record));
    }
}

// The agent's requests

void RecastNavigation::agentEnabled(rl::NavMeshAgent& agent) {
    impl_->addAgent(agent);
}

void RecastNavigation::agentDisabled(rl::NavMeshAgent& agent) {
    impl_->removeAgent(agent);
}

bool RecastNavigation::agentSetDestination(rl::NavMeshAgent& agent, const rl::Vec3& target) {
    Impl& d = *impl_;
    if (!isFinite(target)) {
        return false;
    }
    rl::NavAgentState& state = agent.navState();
    if (d.surface && !d.dirty) {
        dtPolyRef ref = 0;
        rl::Vec3 spot;
        if (!d.nearest(target, ref, spot)) {
            return false;
        }
        state.destination = spot;
    } else {
        // No surface yet, or a rebuild is due: kept as asked, and brought onto the surface by the
        // rebuild (without one for every agent of a scene coming up).
        state.destination = target;
    }
    state.wantsPath = true;
    state.pathPending = true;
    state.remainingDistance = kInfinity;
    state.remainingDeferred = false;
    if (AgentRecord* record = d.find(agent); record && record->slot >= 0 && !d.dirty) {
        d.request(*record);
    }
    return true;
}

void RecastNavigation::agentResetPath(rl::NavMeshAgent& agent) {
    Impl& d = *impl_;
    clearPath(agent.navState());
    if (AgentRecord* record = d.find(agent)) {
        record->arrived = false;
        if (d.crowd && record->slot >= 0) {
            d.resting.changingTarget(*d.crowd->getAgent(record->slot));
            d.crowd->resetMoveTarget(record->slot);
            d.resting.touched(record->slot);
            d.apply(*record, d.paramsOf(*record));
        }
    }
}

bool RecastNavigation::agentWarp(rl::NavMeshAgent& agent, const rl::Vec3& position) {
    Impl& d = *impl_;
    AgentRecord* record = d.find(agent);
    if (!record || !isFinite(position)) {
        return false;
    }
    d.ensureSurface();
    dtPolyRef ref = 0;
    rl::Vec3 spot;
    if (!d.crowd || !d.nearest(position, ref, spot)) {
        return false;
    }
    d.leaveCrowd(*record);
    clearPath(agent.navState());
    record->arrived = false;
    d.place(*record, spot);
    return record->slot >= 0;
}

} // namespace backends

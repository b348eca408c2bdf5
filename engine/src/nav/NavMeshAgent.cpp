/*
 * Component side of a navigating agent: it holds the settings and a cached state, and hands path
 * work to the world's Navigation. Enabling and disabling tell Navigation about the agent. Calls
 * made without an owning object or a Navigation fail or fall back to the cached state.
 */
#include "rl/nav/NavMeshAgent.h"

#include "rl/GameObject.h"
#include "rl/World.h"

namespace rl {

void NavMeshAgent::describe(ClassBuilder<NavMeshAgent>& c) {
    c.field("speed", &NavMeshAgent::speed)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("radius", &NavMeshAgent::radius)
        .field("height", &NavMeshAgent::height)
        .field("baseOffset", &NavMeshAgent::baseOffset)
        .field("isStopped", &NavMeshAgent::isStopped)
        .field("updatePosition", &NavMeshAgent::updatePosition)
        .field("updateRotation", &NavMeshAgent::updateRotation)
        .op("ResetPath", &NavMeshAgent::ResetPath);
}

// gameObject() is tested before world() is used, so an unattached agent returns false.
bool NavMeshAgent::SetDestination(const Vec3& target) {
    Navigation* navigation = gameObject() ? Navigation::of(world()) : nullptr;
    return navigation && navigation->agentSetDestination(*this, target);
}

// While remainingDeferred is set the cached distance is not used and Navigation is asked on
// demand; with no Navigation to ask, the cached value is returned after all.
float NavMeshAgent::remainingDistance() const {
    if (state_.remainingDeferred) {
        if (Navigation* navigation = gameObject() ? Navigation::of(world()) : nullptr) {
            return navigation->agentRemainingDistance(*this);
        }
    }
    return state_.remainingDistance;
}

// Navigation does the reset when there is one; otherwise the local state goes back to its
// defaults.
void NavMeshAgent::ResetPath() {
    if (Navigation* navigation = gameObject() ? Navigation::of(world()) : nullptr) {
        navigation->agentResetPath(*this);
        return;
    }
    state_ = NavAgentState();
}

// Returns false when there is no Navigation, and its answer otherwise.
bool NavMeshAgent::Warp(const Vec3& position) {
    Navigation* navigation = gameObject() ? Navigation::of(world()) : nullptr;
    return navigation && navigation->agentWarp(*this, position);
}

void NavMeshAgent::OnEnable() {
    if (Navigation* navigation = Navigation::of(world())) {
        navigation->agentEnabled(*this);
    }
}

void NavMeshAgent::OnDisable() {
    if (Navigation* navigation = Navigation::of(world())) {
        navigation->agentDisabled(*this);
    }
}

} // namespace rl

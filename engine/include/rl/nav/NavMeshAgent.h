#pragma once

#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/Reflection.h"
#include "rl/nav/Navigation.h"

namespace rl {

// What the navigation knows of an agent's walk; it keeps this up to date every frame. A copy of an
// agent (a copied object) starts with none of it: no destination, no path.
struct NavAgentState {
    Vec3 destination;
    bool wantsPath = false;   // a destination was taken and the agent should be walking to it
    bool pathPending = false; // the path to it is being worked out
    bool hasPath = false;
    bool onNavMesh = false; // the agent stands on the surface and walks with the others
    NavMeshPathStatus pathStatus = NavMeshPathStatus::PathInvalid;
    float remainingDistance = 0.0f;
    // remainingDistance is not worked out yet: the navigation gives it when asked (working out the
    // length of a long path every frame for every walker is most of a crowd's frame, and nothing
    // may ask).
    bool remainingDeferred = false;
    Vec3 velocity;

    NavAgentState() = default;
    NavAgentState(const NavAgentState&) {}
    NavAgentState(NavAgentState&&) = default;
    NavAgentState& operator=(const NavAgentState&) { return *this = NavAgentState(); }
    NavAgentState& operator=(NavAgentState&&) = default;
};

// A character that walks by itself over the walkable surface to a destination, around the other
// agents, and moves its object there. Its object's position is the agent's feet on the surface
// (raised by `baseOffset`); when enabled it is placed on the nearest surface point below or beside it.
//
// `isStopped` makes it stand still (it brakes at `acceleration`) and keeps its path; clearing it lets
// it walk on. The agent walks on scaled game time: at time scale 0 it freezes.
class NavMeshAgent final : public Component {
public:
    float speed = 3.5f;            // top speed, m/s
    float angularSpeed = 120.0f;   // how fast it turns to face where it walks, degrees/s
    float acceleration = 8.0f;     // m/s²
    float stoppingDistance = 0.0f; // it stops this close to the destination, metres
    float radius = 0.5f;
    float height = 2.0f;
    float baseOffset = 0.0f; // the object's position above the agent's feet, metres
    bool isStopped = false;
    bool updatePosition = true; // the agent moves its object
    bool updateRotation = true; // the agent turns its object to face where it walks

    static void describe(ClassBuilder<NavMeshAgent>& c);

    // Sends the agent to the surface point nearest `target`. False when the world has no navigation,
    // or when the surface is built and no point of it is near `target`: then nothing changes. A
    // destination given before the agent stands on a surface, or while the surface is due to be
    // rebuilt (sources came or went this frame), is kept, and brought onto the surface by the
    // rebuild; with no point near it then, the agent has no path.
    bool SetDestination(const Vec3& target);
    // Forgets the destination and the path; the agent brakes and stands.
    void ResetPath();
    // Moves the agent at once to the surface point nearest `position`, without a path. False, and it
    // stays, when the agent is not enabled or no surface is near.
    bool Warp(const Vec3& position);

    // The destination taken, on the surface.
    const Vec3& destination() const { return state_.destination; }
    // Metres along the path still to go; 0 without a path, infinite while the path is worked out.
    float remainingDistance() const;
    bool hasPath() const { return state_.hasPath; }
    bool pathPending() const { return state_.pathPending; }
    NavMeshPathStatus pathStatus() const { return state_.pathStatus; }
    const Vec3& velocity() const { return state_.velocity; }
    bool isOnNavMesh() const { return state_.onNavMesh; }

    // For the navigation that walks the agent.
    NavAgentState& navState() { return state_; }
    const NavAgentState& navState() const { return state_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    NavAgentState state_;
};

} // namespace rl

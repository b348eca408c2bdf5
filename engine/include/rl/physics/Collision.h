#pragma once

#include "rl/Math.h"

#include <vector>

namespace rl {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
    Vec3 point;           // where the two shapes meet, in the world
    Vec3 normal;          // pointing from the other collider towards this one
    float separation = 0; // metres; negative while the shapes overlap
};

// What a component learns when its object starts touching another: everything names the other side.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    GameObject* gameObject = nullptr; // the other collider's object
    Rigidbody* rigidbody = nullptr;   // the other collider's body, or null for a static collider
    // This side's velocity minus the other side's, from just before the step in which they met:
    // its length is the speed of the impact.
    Vec3 relativeVelocity;
    std::vector<ContactPoint> contacts;
};

} // namespace rl

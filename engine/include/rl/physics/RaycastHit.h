#pragma once

#include "rl/Math.h"

namespace rl {

class Collider;
class GameObject;
class Rigidbody;

// Where a ray met a collider. The pointers are valid during the frame of the cast.
struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0; // metres from the ray's origin
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr; // the hit collider's object
    Rigidbody* rigidbody = nullptr;   // the hit collider's body, or null
};

} // namespace rl

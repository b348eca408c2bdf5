/*
 * Collects what callers ask of a body, such as forces, velocities and moves, into a Requests
 * record instead of applying it at once. takeRequests hands over the record and starts an empty
 * one. Enabling and disabling are reported to the PhysicsWorld, if there is one.
 */
#include "rl/physics/Rigidbody.h"

#include "rl/GameObject.h"
#include "rl/physics/PhysicsWorld.h"

namespace rl {

void Rigidbody::describe(ClassBuilder<Rigidbody>& c) {
    c.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("useGravity", &Rigidbody::useGravity)
        .field("centerOfMass", &Rigidbody::centerOfMass)
        .field("constraints", &Rigidbody::constraints);
}

// Updates the stored velocity straight away as well as queueing it. A second call before the
// requests are taken replaces the first.
void Rigidbody::setVelocity(const Vec3& v) {
    velocity_ = v;
    requests_.velocity = v;
    requests_.any = true;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    angularVelocity_ = w;
    requests_.angularVelocity = w;
    requests_.any = true;
}

// Each mode has its own sum, so calls add up: impulses of (0, 1, 0) and (0, 2, 0) leave (0, 3, 0).
// velocity_ is not touched here.
void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force:
        requests_.force += force;
        break;
    case ForceMode::Acceleration:
        requests_.acceleration += force;
        break;
    case ForceMode::Impulse:
        requests_.impulse += force;
        break;
    case ForceMode::VelocityChange:
        requests_.velocityChange += force;
        break;
    }
    requests_.any = true;
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force:
        requests_.torque += torque;
        break;
    case ForceMode::Acceleration:
        requests_.angularAcceleration += torque;
        break;
    case ForceMode::Impulse:
        requests_.angularImpulse += torque;
        break;
    case ForceMode::VelocityChange:
        requests_.angularVelocityChange += torque;
        break;
    }
    requests_.any = true;
}

// The last target set wins; moves do not add up.
void Rigidbody::MovePosition(const Vec3& position) {
    requests_.movePosition = position;
    requests_.any = true;
}

void Rigidbody::MoveRotation(const Quat& rotation) {
    // Normalised here so that the queued rotation has unit length.
    requests_.moveRotation = rotation.normalized();
    requests_.any = true;
}

Rigidbody::Requests Rigidbody::takeRequests() {
    Requests out = std::move(requests_);
    // A moved-from record may keep its old values, so it is reset explicitly; otherwise the same
    // requests could be taken twice.
    requests_ = Requests{};
    return out;
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* physics = PhysicsWorld::of(world())) {
        physics->rigidbodyEnabled(*this);
    }
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* physics = PhysicsWorld::of(world())) {
        physics->rigidbodyDisabled(*this);
    }
}

} // namespace rl

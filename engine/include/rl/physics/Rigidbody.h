#pragma once

#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/Reflection.h"

#include <optional>

namespace rl {

enum class ForceMode {
    Force,          // newtons, acting over the next physics step
    Acceleration,   // metres per second squared over the next step, whatever the mass
    Impulse,        // newton-seconds, at once
    VelocityChange, // metres per second, at once, whatever the mass
};

// Axes a body may not move along or turn about (Rigidbody::constraints, a sum of these).
enum RigidbodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 1 << 1,
    kFreezePositionY = 1 << 2,
    kFreezePositionZ = 1 << 3,
    kFreezeRotationX = 1 << 4,
    kFreezeRotationY = 1 << 5,
    kFreezeRotationZ = 1 << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

// A physics body: the object moves under gravity, forces and contacts (or, kinematic, only where the
// game puts it). Its colliders are those on its object and on the children below it that have no
// body of their own. The physics backend reads the public fields before every step, so changing one
// takes effect at the next step.
//
// Drag is a driver's drag: each step the velocity is divided by (1 + drag * step), so drag 50 halts a
// moving bus within a fraction of a second and drag 0.01 costs it about 1% of its speed per second.
class Rigidbody final : public Component {
public:
    float mass = 1.0f;         // kilograms; a mass of 0 or less counts as 0.001
    float drag = 0.0f;         // per second, see above
    float angularDrag = 0.05f; // per second, the same for turning
    bool isKinematic = false;  // moved only by the game (its transform, MovePosition); pushes others
    bool useGravity = true;
    Vec3 centerOfMass{}; // metres along the object's own axes from its origin
    int constraints = kFreezeNone;

    static void describe(ClassBuilder<Rigidbody>& c);

    // Metres per second in the world, as of the last step or as last set.
    Vec3 velocity() const { return velocity_; }
    void setVelocity(const Vec3& v);
    // Radians per second about the world axes.
    Vec3 angularVelocity() const { return angularVelocity_; }
    void setAngularVelocity(const Vec3& w);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // Moves the body to a place at the next step: a kinematic body sweeps there and pushes what is in
    // the way; a dynamic one is put there.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    void OnEnable() override;
    void OnDisable() override;

    // ---- The physics backend's side ----
    // What the game asked for since the last step. Forces act over the step; the rest at once.
    struct Requests {
        std::optional<Vec3> velocity;
        std::optional<Vec3> angularVelocity;
        Vec3 force{};          // N
        Vec3 acceleration{};   // m/s^2
        Vec3 impulse{};        // N s
        Vec3 velocityChange{}; // m/s
        Vec3 torque{};         // N m
        Vec3 angularAcceleration{};
        Vec3 angularImpulse{};
        Vec3 angularVelocityChange{};
        std::optional<Vec3> movePosition;
        std::optional<Quat> moveRotation;
        bool any = false;
    };
    bool hasRequests() const { return requests_.any; }
    Requests takeRequests();
    // The state the last step left the body in.
    void setSimulatedVelocity(const Vec3& v, const Vec3& w) {
        velocity_ = v;
        angularVelocity_ = w;
    }

private:
    Vec3 velocity_{};
    Vec3 angularVelocity_{};
    Requests requests_;
};

} // namespace rl

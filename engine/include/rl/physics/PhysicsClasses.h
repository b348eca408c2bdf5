#pragma once

namespace rl {

// Registers the physics components for scene data: "Rigidbody" (mass, drag, angularDrag, isKinematic,
// useGravity, centerOfMass, constraints), "Collider" (isTrigger), "BoxCollider" (center, size),
// "SphereCollider" (center, radius), "CapsuleCollider" (center, radius, height, direction), "CharacterController" (stepOffset,
// snapDistance, groundLayers).
void registerPhysicsClasses();

} // namespace rl

/*
 * Registers the physics components for reflection. Collider comes before the three shapes that
 * name it as their base, and each shape describes only its own fields.
 */
#include "rl/physics/PhysicsClasses.h"

#include "rl/Reflection.h"
#include "rl/physics/BoxCollider.h"
#include "rl/physics/CapsuleCollider.h"
#include "rl/physics/CharacterController.h"
#include "rl/physics/Rigidbody.h"
#include "rl/physics/SphereCollider.h"

namespace rl {

void registerPhysicsClasses() {
    registerClass<Rigidbody>("Rigidbody");
    registerClass<Collider>("Collider");
    registerClass<BoxCollider, Collider>("BoxCollider");
    registerClass<SphereCollider, Collider>("SphereCollider");
    registerClass<CapsuleCollider, Collider>("CapsuleCollider");
    registerClass<CharacterController>("CharacterController");
}

} // namespace rl

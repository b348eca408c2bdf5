# Physics as the engine sees it: bodies, colliders, contacts, ray casts and layers. No physics library
# here; a backend provides rl::PhysicsWorld.
target_sources(routeline_engine PRIVATE
  src/physics/BoxCollider.cpp
  src/physics/CapsuleCollider.cpp
  src/physics/CharacterController.cpp
  src/physics/Collider.cpp
  src/physics/ContactEvents.cpp
  src/physics/LayerMask.cpp
  src/physics/PhysicsClasses.cpp
  src/physics/PhysicsWorld.cpp
  src/physics/Rigidbody.cpp
  src/physics/SphereCollider.cpp
)

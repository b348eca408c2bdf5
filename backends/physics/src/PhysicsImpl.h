#pragma once

#include "BulletMath.h"
#include "CityBroadphase.h"
#include "CityDynamicsWorld.h"
#include "backends/physics/BulletPhysics.h"
#include "rl/physics/Collider.h"

#include <btBulletDynamicsCommon.h>
#include <compare>
#include <memory>
#include <unordered_map>
#include <vector>

namespace rl {
class Rigidbody;
class GameObject;
} // namespace rl

namespace backends {

// An object's place in the world, worked out through its parents in one walk.
struct WorldPose {
    rl::Vec3 position;
    rl::Quat rotation;
    rl::Vec3 scale{1, 1, 1};
    bool operator==(const WorldPose&) const = default;
};

// Everything a collider's Bullet shape was built from; any change rebuilds the shape.
struct ShapeKey {
    rl::ColliderShape kind = rl::ColliderShape::Box;
    rl::Vec3 center;
    rl::Vec3 size;
    float radius = 0;
    float height = 0;
    int direction = 1;
    rl::Vec3 scale{1, 1, 1}; // the collider object's scale in the world
    rl::Vec3 offset;         // a body's part: where it sits in the body's frame
    rl::Quat turn;
    bool operator==(const ShapeKey&) const = default;
};

enum class BodyKind {
    Static,  // a solid collider with no Rigidbody: one Bullet body that follows the object
    Trigger, // a trigger collider: one Bullet body without contact response that follows the object
    Body,    // a Rigidbody: one Bullet body whose compound shape holds its solid colliders
};

// An object's own place under its parent, as last seen.
struct LocalPose {
    rl::Vec3 position;
    rl::Quat rotation;
    rl::Vec3 scale;
    bool operator==(const LocalPose&) const = default;
};

enum class ChainCheck {
    Same,    // nothing above or at the object moved
    Moved,   // the same objects, but one of them moved, turned or scaled
    Changed, // the object has other parents now
};

struct BodyRecord;
class StaticColumns;

// The wheels' ray caster, which also remembers how much grip each surface it found gives (a
// collider's `friction`; 1 for a dry road): the vehicle casts one ray per wheel, in wheel order.
class GripRaycaster : public btVehicleRaycaster {
public:
    void beginStep() { grips_.clear(); }
    float gripOfRay(std::size_t i) const { return i < grips_.size() ? grips_[i] : 1.0f; }

protected:
    std::vector<float> grips_;
};

struct ColliderRecord {
    rl::Collider* collider = nullptr;
    rl::InstanceId id = 0;
    std::uint64_t order = 0;     // registration order, which fixes the order of everything Bullet sees
    BodyRecord* home = nullptr;  // the Bullet body its shape lives in
    BodyRecord* rigid = nullptr; // the Rigidbody it moves with, if any
    int childIndex = -1;         // its part in the home's compound
    std::vector<const rl::GameObject*> chain; // its object and all above, when it was placed
    std::vector<LocalPose> locals;            // their places when the collider was last given to Bullet
    ShapeKey key;
    bool placed = false;
    bool warned = false;
};

// What the vehicle controller hangs on a body: told when the chassis exists and when it goes, and
// called around every step.
class VehicleBody {
public:
    virtual ~VehicleBody() = default;
    // `frameOffset`: where the Bullet body's frame sits in the object's space (its centre of mass).
    virtual void chassisReady(btDiscreteDynamicsWorld& world, btRigidBody& chassis,
                              const rl::Vec3& frameOffset) = 0;
    virtual void chassisGone(btDiscreteDynamicsWorld& world) = 0;
    virtual void beforeStep(float dt) = 0;
    virtual void afterStep() = 0;
    // The physics itself goes (after chassisGone): forget it.
    virtual void physicsGone() = 0;
};

struct BodyRecord {
    // Marks Bullet objects that belong to us; their user pointer is then a BodyRecord.
    static constexpr int kTag = 0x524C4259;

    BodyKind kind = BodyKind::Static;
    std::uint64_t seq = 0; // creation order: the order the sync looks at bodies in
    // Static, Trigger: on the list of bodies the next sync looks at (new, or something about it changed).
    bool due = false;
    rl::Rigidbody* rigidbody = nullptr; // Body
    rl::GameObject* object = nullptr;   // the Rigidbody's object, or the collider's
    ColliderRecord* single = nullptr;   // Static, Trigger
    std::vector<ColliderRecord*> parts; // Body: the compound's parts, by part index
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> partShapes;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool rebuild = true; // the shape must be (re)built
    bool empty = false;  // a Body without solid colliders: it moves, but touches nothing
    int layer = 0;
    // Static, Trigger and kinematic bodies: the pose last given to Bullet.
    WorldPose pushed;
    bool pushedValid = false;
    // Body: what the last write-back left in the object's transform, to tell when the game moved it.
    rl::Vec3 writtenPosition;
    rl::Quat writtenRotation;
    const rl::GameObject* writtenParent = nullptr;
    bool written = false;
    // Body: the Rigidbody's fields as last applied.
    float mass = 0;
    bool kinematic = false;
    bool gravity = true;
    int constraints = 0;
    rl::Vec3 centerOfMass;
    bool applied = false;
    bool neverSleeps = false; // a vehicle's chassis
    rl::Vec3 preStepVelocity;
    bool movedKinematically = false; // MovePosition/MoveRotation this step
    bool warned = false;

    // Static, Trigger: a box shape's inverse world transform and half extents, as rays last cut it,
    // kept under the physics's count of static changes (see forEachBox in PhysicsQueries.cpp).
    struct KeptBox {
        std::uint64_t version = 0;
        btTransform inverse;
        btVector3 half;
        bool aligned = false; // the box's turn is none at all: its basis and the inverse's are 1s and 0s
    };
    mutable KeptBox keptBox;

    bool isDynamic() const { return kind == BodyKind::Body && !kinematic && !empty; }
    // The Rigidbody record this body moves with (itself for a Body).
    const BodyRecord* mover() const {
        if (kind == BodyKind::Body) {
            return this;
        }
        return single ? single->rigid : nullptr;
    }
};

inline BodyRecord* recordOf(const btCollisionObject* object) {
    if (!object || object->getUserIndex() != BodyRecord::kTag) {
        return nullptr;
    }
    return static_cast<BodyRecord*>(object->getUserPointer());
}

// Which pairs of bodies Bullet looks at: the layer matrix, and only pairs where at least one side moves
// with a Rigidbody (nothing happens between two static colliders).
struct PairFilter final : btOverlapFilterCallback {
    const rl::LayerCollisionMatrix* layers = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
    static bool wanted(const BodyRecord& a, const BodyRecord& b, const rl::LayerCollisionMatrix& layers);
};

// Two colliders that touch, named by instance id, the smaller first.
struct PairKey {
    rl::InstanceId a = 0;
    rl::InstanceId b = 0;
    auto operator<=>(const PairKey&) const = default;
};

struct TouchState {
    PairKey key;
    bool trigger = false;
    int missing = 0; // solid pairs: steps in a row Bullet has had no contact point for them
};

struct BulletPhysics::Impl {
    Impl(rl::World& world, rl::PhysicsWorld& facade);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    rl::World& world;
    rl::PhysicsWorld& facade;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    CityBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    CityDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;

    std::vector<std::unique_ptr<ColliderRecord>> colliders; // registration order
    std::vector<std::unique_ptr<BodyRecord>> bodies;        // creation order
    std::vector<BodyRecord*> movers;                        // of those, the Rigidbodies' (creation order)
    // Static and trigger bodies the next sync must look at; the others are as Bullet has them, and
    // stay so until their objects (watched) change or their colliders say so.
    std::vector<BodyRecord*> dueSingles;
    // sync's list of the bodies it looks at, kept for its buffer; `syncing` while sync runs.
    std::vector<BodyRecord*> syncWork;
    bool syncing = false;
    // Counts every static or trigger body that joined or left the broadphase or moved in it: rays
    // that keep the statics near them (NearbyStatics) gather them again when it changes.
    std::uint64_t staticsVersion = 0;
    // BulletPhysics::setThroughWholeBroadphase
    bool throughWholeBroadphase = false;
    // The game's rays that keep to one column of the city (probes straight down) look there.
    std::unique_ptr<StaticColumns> columns;
    std::uint64_t nextSeq = 1;
    std::unordered_map<rl::InstanceId, ColliderRecord*> colliderById;
    std::unordered_map<const rl::Rigidbody*, BodyRecord*> bodyByRigidbody;
    std::uint64_t nextOrder = 1;
    bool placementDirty = false;
    bool replaceAll = false;
    std::uint64_t layersVersion = 0;
    rl::Vec3 gravity{0, -9.81f, 0};
    std::uint64_t steps = 0;
    std::vector<TouchState> touching; // sorted by key: the pairs that touched after the last step

    struct VehicleEntry {
        VehicleBody* vehicle = nullptr;
        const rl::Rigidbody* chassis = nullptr;
        BodyRecord* on = nullptr;
    };
    std::vector<VehicleEntry> vehicles;

    // Registration (PhysicsRegistry.cpp)
    void addCollider(rl::Collider& collider);
    void removeCollider(rl::Collider& collider);
    void addRigidbody(rl::Rigidbody& body);
    void removeRigidbody(rl::Rigidbody& body);
    void place(ColliderRecord& record);
    void unplace(ColliderRecord& record);
    BodyRecord* findMover(const rl::Collider& collider) const;
    BodyRecord& newBody(BodyKind kind, rl::GameObject* object);
    void destroyBody(BodyRecord& body);
    void forgetTouches(rl::InstanceId collider);
    void colliderChanged(rl::Collider& collider);
    void markDue(BodyRecord& body);
    // The static and trigger colliders at or below the objects the world says changed become due.
    void takeChanges();
    void addVehicle(VehicleBody& vehicle, const rl::Rigidbody& chassis);
    void removeVehicle(VehicleBody& vehicle);
    void attachVehicles();
    void detachVehicles(BodyRecord& body);

    // Bringing Bullet up to date, and back (PhysicsSync.cpp)
    void sync();
    void updateSingle(BodyRecord& body);
    void updateBody(BodyRecord& body);
    void teleport(BodyRecord& body, const WorldPose& pose);
    void rebuildBody(BodyRecord& body);
    void applyFields(BodyRecord& body, bool kinematicChanged);
    void applyRequests(BodyRecord& body, float dt);
    void applyDrag(BodyRecord& body, float dt);
    void addToWorld(BodyRecord& body);
    void removeFromWorld(BodyRecord& body);
    void writeBack();
    void refilterAll();

    // Contacts (PhysicsContacts.cpp)
    void collectAndDeliverContacts();
    ColliderRecord* partAt(const BodyRecord& body, int index) const;

    // Queries (PhysicsQueries.cpp)
    std::optional<rl::RaycastHit> raycast(const rl::Vec3& origin, const rl::Vec3& direction,
                                          float maxDistance, rl::LayerMask mask, rl::TriggerQuery triggers);
    std::unique_ptr<GripRaycaster> makeWheelRaycaster(const btRigidBody& chassis);

    void step(float dt);
};

// Shapes (BodyShapes.cpp)
// The world pose of an object; `chain` gets the object and everything above it.
WorldPose worldPose(const rl::GameObject& object, std::vector<const rl::GameObject*>* chain = nullptr);
// The pose of `object` in the space of `ancestor` (scaled by the ancestor's own world scale), and
// the object's world scale.
WorldPose poseUnder(const rl::GameObject& object, const rl::GameObject& ancestor);
bool sameChain(const rl::GameObject& object, const std::vector<const rl::GameObject*>& chain);
// Compares an object and everything above it with what a record saw last; cheaper than working out
// the world pose, which is only needed when something moved.
ChainCheck checkChain(const rl::GameObject& object, const std::vector<const rl::GameObject*>& chain,
                      const std::vector<LocalPose>& locals);
void recordLocals(const std::vector<const rl::GameObject*>& chain, std::vector<LocalPose>& locals);
ShapeKey shapeKeyOf(const rl::Collider& collider, const rl::Vec3& scale);
std::unique_ptr<btCollisionShape> makeShape(const ShapeKey& key);
// A number that must be positive and finite: its size, or `fallback`.
float positiveOr(float value, float fallback);

} // namespace backends

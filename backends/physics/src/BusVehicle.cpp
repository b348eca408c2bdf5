/*
 * Turns a chosen bus model, or the scene's own checked numbers, into a mass, a collision box and
 * fitted visuals, and ties the bus to Bullet while it is enabled. ApplyModel settles the numbers
 * and hands them to the drivetrain, the rigidbody and the visible parts. It must run before
 * joinPhysics, which does nothing until ApplyModel has set the live body. BusRig then reads the
 * same numbers to mount the wheels.
 */
#include "backends/physics/BusVehicle.h"

#include "BusRig.h"
#include "backends/physics/BulletPhysics.h"
#include "game/platform/VehicleSettings.h"
#include "rl/Log.h"
#include "rl/physics/BoxCollider.h"
#include "rl/physics/PhysicsWorld.h"
#include "rl/render/Visual.h"

#include <cmath>

namespace backends {

BusVehicle::Live::Live() = default;
// Copies nothing on purpose: a copied bus starts with fresh live state, so two buses don't share a
// body or a rig. Assignment likewise leaves the target's own state alone.
BusVehicle::Live::Live(const Live&) {}
BusVehicle::Live& BusVehicle::Live::operator=(const Live&) {
    return *this;
}
BusVehicle::Live::~Live() = default;

BusVehicle::BusVehicle() = default;
BusVehicle::BusVehicle(const BusVehicle& other) = default;
BusVehicle::~BusVehicle() = default;

void BusVehicle::describe(rl::ClassBuilder<BusVehicle>& c) {
    game::CarController::describe(c);
    c.field("model", &BusVehicle::model)
        .field("customStats", &BusVehicle::customStats)
        .field("length", &BusVehicle::length)
        .field("width", &BusVehicle::width)
        .field("height", &BusVehicle::height)
        .field("mass", &BusVehicle::mass)
        .field("enginePower", &BusVehicle::enginePower)
        .field("topSpeed", &BusVehicle::topSpeed)
        .field("brakeDeceleration", &BusVehicle::brakeDeceleration)
        .field("maxSteerAngle", &BusVehicle::maxSteerAngle)
        .field("registerAsPlayerVehicle", &BusVehicle::registerAsPlayerVehicle)
        .field("wheels", &BusVehicle::wheels)
        .field("frontEnd", &BusVehicle::frontEnd)
        .field("rearEnd", &BusVehicle::rearEnd)
        .op("ApplyModel", &BusVehicle::ApplyModel);
}

void BusVehicle::Awake() {
    ApplyModel();
}

void BusVehicle::ApplyModel() {
    const std::string where = "BusVehicle on '" + gameObject()->path() + "'";
    int index = model;
    // Only the local index falls back to 0; the model field keeps its bad number, so each later
    // call warns again.
    if (index < 0 || index >= kBusModelCount) {
        rl::logWarning(where + ": model " + std::to_string(model) + " is not one of the buses 0 to " +
                       std::to_string(kBusModelCount - 1) + "; bus 0 is used");
        index = 0;
    }
    BusModel m = busModels()[static_cast<std::size_t>(index)];
    // Without customStats the public fields are overwritten here, so numbers typed into them are
    // lost.
    if (!customStats) {
        length = m.length;
        width = m.width;
        height = m.height;
        mass = m.mass;
        enginePower = m.enginePower;
        topSpeed = m.topSpeed;
        brakeDeceleration = m.brakeDeceleration;
        maxSteerAngle = m.maxSteerAngle;
    } else {
        // The scene's own numbers, each checked; a bad one keeps the model's value.
        auto take = [&](float& field, float fallback, float lo, float hi, const char* name) {
            // The finite test is needed because NaN is neither below lo nor above hi; both limits
            // themselves are allowed.
            if (!std::isfinite(field) || field < lo || field > hi) {
                rl::logWarning(where + ": " + name + " " + std::to_string(field) + " is outside " +
                               std::to_string(lo) + " to " + std::to_string(hi) + "; " +
                               std::to_string(fallback) + " is used");
                // Written back, so the field shows the number really in use.
                field = fallback;
            }
            return field;
        };
        const float baseLength = m.length;
        m.length = take(length, m.length, 4.0f, 25.0f, "length");
        m.width = take(width, m.width, 1.5f, 3.5f, "width");
        m.height = take(height, m.height, 1.8f, 5.0f, "height");
        m.mass = take(mass, m.mass, 1000.0f, 40000.0f, "mass");
        m.enginePower = take(enginePower, m.enginePower, 20.0f, 1000.0f, "enginePower");
        m.topSpeed = take(topSpeed, m.topSpeed, 10.0f, 200.0f, "topSpeed");
        m.brakeDeceleration = take(brakeDeceleration, m.brakeDeceleration, 1.0f, 12.0f, "brakeDeceleration");
        m.maxSteerAngle = take(maxSteerAngle, m.maxSteerAngle, 5.0f, 60.0f, "maxSteerAngle");
        // Keeps the axles in proportion to the body: a 12 m model set to 9 m has its wheelbase
        // multiplied by 0.75. baseLength was saved because m.length is already the new one.
        m.wheelbase *= m.length / baseLength;
        // Stops a lowered bus keeping a high centre of mass: at 2 m tall it is at most 0.8 m up.
        m.centerOfMassHeight = std::min(m.centerOfMassHeight, m.height * 0.4f);
    }
    // BusRig mounts its wheels from these in chassisReady, so a later change doesn't move wheels
    // already mounted.
    stats_ = m;
    drivetrain_.setModel(m);

    rl::GameObject& object = *gameObject();
    rl::Rigidbody* body = object.GetComponent<rl::Rigidbody>();
    if (!body) {
        body = object.AddComponent<rl::Rigidbody>();
        body->drag = 0.01f;
    }
    body->mass = m.mass;
    body->centerOfMass = m.centerOfMass();
    rl::BoxCollider* box = object.GetComponent<rl::BoxCollider>();
    if (!box) {
        box = object.AddComponent<rl::BoxCollider>();
    }
    const float clearance = m.groundClearance();
    // The box spans from the clearance to the roof: with height 3 and clearance 0.4 its centre is
    // at 1.7 and its size 2.6, so it covers 0.4 to 3.0.
    box->center = {0.0f, clearance + (m.height - clearance) * 0.5f, 0.0f};
    box->size = {m.width, m.height - clearance, m.length};
    live_.body.reset(body);
    if (rl::Visual* look = object.GetComponent<rl::Visual>()) {
        look->size = box->size;
        look->center = box->center;
    }
    for (const auto& w : wheels) {
        if (rl::GameObject* o = w.get()) {
            if (rl::Visual* tyre = o->GetComponent<rl::Visual>()) {
                // Only the diameter follows the model; the tyre keeps its own width along X.
                tyre->size = {tyre->size.x, 2 * m.wheelRadius, 2 * m.wheelRadius};
            }
        }
    }
    for (auto [end, z] :
         {std::pair{frontEnd.get(), m.length * 0.5f}, std::pair{rearEnd.get(), -m.length * 0.5f}}) {
        if (end) {
            const rl::Vec3 p = end->transform().localPosition();
            end->transform().setLocalPosition({p.x, p.y, z});
        }
    }
}

void BusVehicle::joinPhysics() {
    auto* physics = dynamic_cast<BulletPhysics*>(rl::PhysicsWorld::of(world()));
    if (physics && live_.body) {
        if (!live_.rig) {
            live_.rig = std::make_unique<BusRig>(*this);
        }
        // Set before addVehicle, as the rig's chassisReady builds nothing while this is null. The
        // rig is made once and reused when the bus is enabled again.
        live_.rig->physics = &physics->impl();
        physics->impl().addVehicle(*live_.rig, *live_.body.get());
    }
}

void BusVehicle::OnEnable() {
    joinPhysics();
    if (registerAsPlayerVehicle) {
        game::VehicleSettings::instance().registerPlayerVehicle(this);
    }
}

void BusVehicle::OnDisable() {
    // The rig's physics is null if it never joined or if physicsGone cleared it; then there is
    // nothing to leave.
    if (live_.rig && live_.rig->physics) {
        live_.rig->physics->removeVehicle(*live_.rig);
        live_.rig->physics = nullptr;
    }
    game::VehicleSettings::instance().deregisterPlayerVehicle(this);
}

// Kilometres per hour from the length of the whole velocity, so 10 m/s gives 36, reversing is
// positive too and falling counts. Zero without a body.
float BusVehicle::speed() const {
    const rl::Rigidbody* body = live_.body.get();
    return body ? body->velocity().length() * 3.6f : 0.0f;
}

} // namespace backends

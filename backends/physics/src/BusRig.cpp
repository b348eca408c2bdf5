#include "BusRig.h"

#include "backends/physics/BusVehicle.h"
#include "game/platform/VehicleSettings.h"
#include "rl/GameObject.h"

#include <algorithm>

namespace backends {

namespace {
constexpr float kGravity = 9.81f;
// Springs per unit of the bus's mass, as Bullet's raycast vehicle takes them: with four wheels a
// standing bus sits g / (4 k) = 8 cm down on its springs.
constexpr float kStiffness = 30.0f;
constexpr float kCompressionDamping = 0.3f * 2.0f * 5.477f; // a share of 2 sqrt(k)
constexpr float kReboundDamping = 0.5f * 2.0f * 5.477f;
constexpr float kRestLength = 0.35f;
constexpr float kTravelCm = 30.0f;
constexpr float kGrip = 1.8f;           // tyre friction: most grip as a share of the load on the wheel
constexpr float kRollInfluence = 0.05f; // how much the side forces lean the bus
constexpr float kFrontBrakeShare = 0.6f;
constexpr float kWheelInset = 0.35f; // m from the side of the bus to the middle of a wheel

enum Wheel { FrontLeft, FrontRight, RearLeft, RearRight, kWheels };
} // namespace

BusRig::~BusRig() = default;

void BusRig::chassisReady(btDiscreteDynamicsWorld&, btRigidBody& chassis, const rl::Vec3& frameOffset) {
    if (!physics) {
        return;
    }
    const BusModel& m = bus_.stats_;
    chassis_ = &chassis;
    raycaster_ = physics->makeWheelRaycaster(chassis);

    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = kStiffness;
    tuning.m_suspensionCompression = kCompressionDamping;
    tuning.m_suspensionDamping = kReboundDamping;
    tuning.m_maxSuspensionTravelCm = kTravelCm;
    tuning.m_frictionSlip = kGrip;
    tuning.m_maxSuspensionForce = m.mass * kGravity * 2.0f;
    vehicle_ = std::make_unique<BusRaycastVehicle>(tuning, &chassis, raycaster_.get());
    vehicle_->setCoordinateSystem(0, 1, 2);

    const float sag = kGravity / (4.0f * kStiffness);
    const float y = m.wheelRadius + kRestLength - sag; // the bus's origin rests on the ground
    const float x = m.width * 0.5f - kWheelInset;
    const rl::Vec3 places[kWheels] = {
        {-x, y, m.frontAxleZ()}, {x, y, m.frontAxleZ()}, {-x, y, m.rearAxleZ()}, {x, y, m.rearAxleZ()}};
    for (int i = 0; i < kWheels; ++i) {
        btWheelInfo& wheel =
            vehicle_->addWheel(toBt(places[i] - frameOffset), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                               kRestLength, m.wheelRadius, tuning, i == FrontLeft || i == FrontRight);
        wheel.m_rollInfluence = kRollInfluence;
    }
    // Not added to the world as an action: beforeStep runs the vehicle itself, so that the springs and
    // tyres act before Bullet's step rather than after it.
}

void BusRig::chassisGone(btDiscreteDynamicsWorld&) {
    vehicle_.reset();
    raycaster_.reset();
    chassis_ = nullptr;
}

void BusRig::beforeStep(float dt) {
    if (!vehicle_ || !chassis_) {
        return;
    }
    // Bullet's own vehicle functions when the physics casts rays the old way (for comparing).
    vehicle_->keepPlaces = !physics || !physics->throughWholeBroadphase;
    const rl::Rigidbody* body = bus_.rigidbody();
    const game::VehicleSettings& settings = game::VehicleSettings::instance();
    const btVector3 forward = chassis_->getWorldTransform().getBasis().getColumn(2);

    BusDrivetrain::Input in;
    in.controls = bus_.controls;
    in.heldBrake = bus_.heldBrake;
    in.forwardSpeed = chassis_->getLinearVelocity().dot(forward);
    in.engineRunning = bus_.engineRunning;
    in.automaticGear = settings.automaticGear;
    in.automaticReverse = settings.automaticReverse;
    in.dt = dt;
    bus_.controls.gearShift = game::GearShift::none; // taken
    const BusDrivetrain::Output out = bus_.drivetrain_.step(in);
    bus_.live_.brakeInput = out.brakeInput;

    const bool frozen = !body || body->isKinematic;
    // What each tyre's ground gives, as a share of a dry road's grip (the last step's rays): on a
    // slippery stretch the wheels spin and lock sooner, so less of the drive and the brakes gets
    // through, and the bus slides in the bends (Bullet's own tyre limit, set below).
    float grip[kWheels];
    for (int i = 0; i < kWheels; ++i) {
        grip[i] = raycaster_->gripOfRay(static_cast<std::size_t>(i));
        vehicle_->m_wheelInfo[i].m_frictionSlip = kGrip * grip[i];
    }
    raycaster_->beginStep();
    auto limited = [&](float force, int wheel) { return force * std::min(grip[wheel], 1.0f); };
    const float steer = out.steerAngle * rl::kDeg2Rad;
    // The wheels' steering, drive and brake, as Bullet's setSteeringValue, applyEngineForce and setBrake
    // set them (each a field of the wheel).
    auto wheel = [&](int i) -> btWheelInfo& { return vehicle_->m_wheelInfo[i]; };
    wheel(FrontLeft).m_steering = steer;
    wheel(FrontRight).m_steering = steer;
    const float drive = frozen ? 0.0f : out.driveForce * 0.5f;
    wheel(FrontLeft).m_engineForce = 0.0f;
    wheel(FrontRight).m_engineForce = 0.0f;
    wheel(RearLeft).m_engineForce = limited(drive, RearLeft);
    wheel(RearRight).m_engineForce = limited(drive, RearRight);
    // Bullet takes a wheel's brake as the most impulse it may use in the step to stop the wheel.
    const float front = frozen ? 0.0f : out.brakeForce * kFrontBrakeShare * 0.5f * dt;
    const float rear =
        frozen ? 0.0f : (out.brakeForce * (1.0f - kFrontBrakeShare) + out.handbrakeForce) * 0.5f * dt;
    wheel(FrontLeft).m_brake = limited(front, FrontLeft);
    wheel(FrontRight).m_brake = limited(front, FrontRight);
    wheel(RearLeft).m_brake = limited(rear, RearLeft);
    wheel(RearRight).m_brake = limited(rear, RearRight);
    if (frozen) {
        return;
    }
    if (out.resistance != 0.0f) {
        chassis_->applyCentralForce(forward * out.resistance);
    }
    // Springs, tyres, drive and brakes, as impulses on the chassis for this step. Running them before
    // Bullet's step (instead of as an action after it) leaves a standing bus with no velocity: the
    // springs' push and gravity meet in the same step.
    vehicle_->updateVehicle(dt);
}

void BusRig::afterStep() {
    if (!vehicle_) {
        return;
    }
    int onGround = 0;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
        if (vehicle_->m_wheelInfo[i].m_raycastInfo.m_isInContact) {
            ++onGround;
        }
    }
    bus_.live_.wheelsOnGround = onGround;
    const std::size_t shown = std::min<std::size_t>(bus_.wheels.size(), static_cast<std::size_t>(kWheels));
    for (std::size_t i = 0; i < shown; ++i) {
        rl::GameObject* wheel = bus_.wheels[i].get();
        if (!wheel) {
            continue;
        }
        const int index = static_cast<int>(i);
        vehicle_->placeWheel(index);
        const btTransform& t = vehicle_->m_wheelInfo[index].m_worldTransform; // getWheelTransformWS
        wheel->transform().setPosition(toRl(t.getOrigin()));
        wheel->transform().setRotation(toRl(t.getRotation()));
    }
}

} // namespace backends

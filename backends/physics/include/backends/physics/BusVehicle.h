#pragma once

#include "backends/physics/BusDrivetrain.h"
#include "backends/physics/BusModel.h"
#include "game/platform/CarController.h"
#include "rl/GameObject.h"
#include "rl/Ref.h"
#include "rl/physics/Rigidbody.h"

#include <memory>
#include <vector>

namespace backends {

class BusRig;

// The bus on Bullet's raycast vehicle: a box-shaped body on four sprung wheels, rear-wheel drive,
// front-wheel steering that gives less lock the faster it goes, the drivetrain of BusDrivetrain and
// the settings of game::VehicleSettings (automatic gear, automatic reverse). It reads only its
// `controls`.
//
// When it wakes it gives its object a Rigidbody and a BoxCollider if they are missing, and sizes
// them to its model: the object's origin is on the ground below the middle of the bus, Z forward.
// When it becomes active it registers as the player vehicle (unless told not to).
class BusVehicle final : public game::CarController {
public:
    // Which of the five buses (busModels()); with customStats the fields below are the bus instead.
    int model = 0;
    bool customStats = false;
    float length = 12.0f;
    float width = 2.55f;
    float height = 3.1f;
    float mass = 11500.0f;
    float enginePower = 210.0f;     // kW
    float topSpeed = 90.0f;         // km/h
    float brakeDeceleration = 6.0f; // m/s^2
    float maxSteerAngle = 36.0f;    // degrees
    bool registerAsPlayerVehicle = true;
    // Wheel objects to turn and spring with the wheels: front left, front right, rear left, rear right.
    std::vector<rl::Ref<rl::GameObject>> wheels;
    // The bus's look follows its size: the first Visual on the bus's own object (its body) takes the
    // size and centre of the body's box, and these objects (the lamp groups) move to the front and
    // rear bumpers, keeping their height and side.
    rl::Ref<rl::GameObject> frontEnd;
    rl::Ref<rl::GameObject> rearEnd;

    static void describe(rl::ClassBuilder<BusVehicle>& c);

    BusVehicle();
    BusVehicle(const BusVehicle& other);
    ~BusVehicle() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // game::CarController
    float speed() const override;
    float brakeInput() const override { return live_.brakeInput; }
    rl::Rigidbody* rigidbody() const override { return live_.body.get(); }
    int gear() const override { return drivetrain_.gear(); }
    int forwardGearCount() const override { return BusDrivetrain::kForwardGears; }
    float engineRpm() const override { return drivetrain_.rpm(); }
    rl::Vec3 driverEye() const override { return stats_.driverEye(); }

    // The bus as it drives now (the model's numbers, or the fields with customStats).
    const BusModel& stats() const { return stats_; }
    // Degrees at the front wheels, positive to the right.
    float steerAngle() const { return drivetrain_.steerAngle(); }
    int wheelsOnGround() const { return live_.wheelsOnGround; }
    // Sizes the body, its collider and the drive to the model again (after the fields changed).
    void ApplyModel();
    // Rides on the world's physics (done when the bus becomes active; the physics calls it for buses
    // that were active before it came).
    void joinPhysics();

private:
    friend class BusRig;
    // What a running bus has of its own and a copy doesn't take: the copy finds its body and builds
    // its Bullet side when it wakes.
    struct Live {
        rl::Ref<rl::Rigidbody> body;
        std::unique_ptr<BusRig> rig;
        float brakeInput = 0;
        int wheelsOnGround = 0;
        Live();
        Live(const Live&);
        Live& operator=(const Live&);
        ~Live();
    };

    BusModel stats_;
    BusDrivetrain drivetrain_;
    Live live_;
};

} // namespace backends

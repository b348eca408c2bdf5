#pragma once

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <array>

namespace backends {

// Bullet's raycast vehicle, with its per-step work done by our own copy of Bullet's arithmetic and one
// shortcut: a wheel's place is not worked out again from the very inputs it was last worked out from.
//
// Bullet's updateVehicle starts by working out every wheel's place in the world
// (updateWheelTransform: its hard point, axle and direction, the steering and rolling turns, sines
// and cosines) from the chassis's transform, the wheel's fixed mounting and its steering, rotation and
// suspension length. The bus works out the same places after each step to put its visible wheels
// there, and between that and the next step nothing of it changes but the front wheels' steering,
// and often not even that. So each time a wheel's place is worked out its inputs are kept, bit for
// bit, and the next updateVehicle leaves a wheel whose inputs are all the same as they are: Bullet's
// own function would write the same values again (its only other effect, clearing the wheel's contact
// flag, is done here too). The rest of updateVehicle is Bullet's, step by step in its order: the
// rays, the springs and their impulses, the tyres, the wheels' rolling.
//
// The wheels' places, their rays' bookkeeping and the tyres (updateWheelTransform, rayCast,
// updateFriction) are Bullet's own float operations in Bullet's order, written out here so that they
// compile inline with the rest instead of as calls into Bullet's library: the results are the same to
// the bit (the library and this file are built for the same instruction set, without fused
// multiply-adds, and this file with contraction off, so no operation is merged or reordered). Two
// things are not repeated: a wheel's ray no longer works out the wheel's hard point, direction and
// axle again, which the place just worked out from the same chassis transform; and Bullet's fixed
// ground body is fetched once a step instead of once a wheel (fetching it only sets its mass to 0).
//
// Unlike Bullet's, it doesn't keep the vehicle's own speed figure (getCurrentSpeedKmHour, which only
// Bullet's updateVehicle can set and which nothing here reads): the bus takes its speed from the body.
class BusRaycastVehicle final : public btRaycastVehicle {
public:
    static constexpr int kMostWheels = 4;

    BusRaycastVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, btVehicleRaycaster* raycaster)
        : btRaycastVehicle(tuning, chassis, raycaster), raycaster_(raycaster) {}

    void updateVehicle(btScalar step) override;
    // Works out a wheel's place as updateWheelTransform(wheel, false) does, and keeps its inputs.
    void placeWheel(int wheel);
    // Off: every place, ray and tyre is worked out by Bullet's own functions (for comparing).
    bool keepPlaces = true;

private:
    // What a wheel's place was last worked out from.
    struct Inputs {
        float chassis[12] = {};
        float mounting[9] = {};
        float steering = 0;
        float rotation = 0;
        float suspension = 0;
    };
    Inputs inputsOf(int wheel) const;

    // Bullet's updateWheelTransform(wheel, false), rayCast less its first step (see above) and
    // updateFriction, in their order.
    void workOutPlace(int wheel);
    // The end of a wheel's place: its steering turn and the products (the rest of it worked out).
    void steer(btWheelInfo& wheel, const btMatrix3x3& rotatingMat, const btMatrix3x3& basis2);
    // Debug builds: the wheel's place is Bullet's own, to the bit.
    void checkAgainstBullet(int wheel);
    void castWheelRay(btWheelInfo& wheel, btRigidBody& ground);
    void tyres(btScalar step);

    btVehicleRaycaster* raycaster_; // Bullet's own pointer to it is its private
    std::array<Inputs, kMostWheels> kept_{};
    // The parts of each wheel's kept place that don't depend on its steering: its rolling turn and its
    // frame (axle, up, forward), as workOutPlace last made them (not valid after Bullet's own did).
    struct KeptTurns {
        btMatrix3x3 rolling;
        btMatrix3x3 frame;
        bool valid = false;
    };
    std::array<KeptTurns, kMostWheels> turns_{};
    std::array<bool, kMostWheels> keptValid_{};
    // updateFriction's per-wheel working (Bullet keeps its own, private, which nothing else reads).
    std::array<btVector3, kMostWheels> forward_{};
    std::array<btVector3, kMostWheels> axle_{};
    std::array<btScalar, kMostWheels> forwardImpulse_{};
    std::array<btScalar, kMostWheels> sideImpulse_{};
};

} // namespace backends

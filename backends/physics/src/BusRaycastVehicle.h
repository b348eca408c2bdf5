#pragma once

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <array>

namespace backends {

// Bullet's raycast vehicle, with one shortcut: a wheel's place is not worked out again from the very
// inputs it was last worked out from.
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
// Unlike Bullet's, it doesn't keep the vehicle's own speed figure (getCurrentSpeedKmHour, which only
// Bullet's updateVehicle can set and which nothing here reads): the bus takes its speed from the body.
class BusRaycastVehicle final : public btRaycastVehicle {
public:
    static constexpr int kMostWheels = 4;

    using btRaycastVehicle::btRaycastVehicle;

    void updateVehicle(btScalar step) override;
    // Works out a wheel's place as updateWheelTransform(wheel, false) does, and keeps its inputs.
    void placeWheel(int wheel);
    // Off: every place is worked out by Bullet's own updateVehicle (for comparing).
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

    std::array<Inputs, kMostWheels> kept_{};
    std::array<bool, kMostWheels> keptValid_{};
};

} // namespace backends

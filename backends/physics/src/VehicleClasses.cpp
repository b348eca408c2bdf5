/*
 * Registers rl's physics classes, then adds this backend's two vehicle classes under string names.
 */
#include "backends/physics/VehicleClasses.h"

#include "BusRig.h"
#include "backends/physics/BusCamera.h"
#include "backends/physics/BusVehicle.h"
#include "rl/physics/PhysicsClasses.h"

namespace backends {

void registerVehicleClasses() {
    rl::registerPhysicsClasses();
    rl::registerClass<BusVehicle>("BusVehicle");
    // The registered name differs from the C++ type's name.
    rl::registerClass<BusCamera>("VehicleCamera");
}

} // namespace backends

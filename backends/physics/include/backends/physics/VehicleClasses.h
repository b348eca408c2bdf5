#pragma once

namespace backends {

// Registers the vehicle controller's components for scene data: "BusVehicle" (with the vehicle
// fields engineRunning, fuelConsumptionRate, audioType) and "VehicleCamera" (the bus camera).
// Registers the physics components too (rl::registerPhysicsClasses).
void registerVehicleClasses();

} // namespace backends

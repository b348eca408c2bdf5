#pragma once

#include "rl/Math.h"

#include <array>
#include <string>

namespace backends {

// One of the buses the store sells: its size, weight and drive. Scene data picks one by index
// (BusVehicle.model) or sets the numbers itself.
struct BusModel {
    std::string name;
    float length = 12.0f;             // m, bumper to bumper
    float width = 2.55f;              // m
    float height = 3.1f;              // m, ground to roof
    float mass = 11500.0f;            // kg
    float enginePower = 210.0f;       // kW at the rated speed of the engine
    float topSpeed = 90.0f;           // km/h, where the governor cuts the drive
    float brakeDeceleration = 6.0f;   // m/s^2 at full brake
    float launchAcceleration = 1.9f;  // m/s^2: the most the drive gives at low speed (grip, converter)
    float maxSteerAngle = 36.0f;      // degrees at the front wheels, standing
    float wheelbase = 5.9f;           // m between the axles
    float wheelRadius = 0.5f;         // m
    float centerOfMassHeight = 1.05f; // m above the ground

    // Derived places, in the bus's own space (origin on the ground, below the middle of the bus, Z
    // forward): the axles, the centre of mass and the driver's eyes.
    float frontAxleZ() const;
    float rearAxleZ() const { return frontAxleZ() - wheelbase; }
    rl::Vec3 centerOfMass() const;
    rl::Vec3 driverEye() const;
    float groundClearance() const { return 0.35f; }
};

inline constexpr int kBusModelCount = 5;

// The five buses, in the store's order (index 0 is the one every player owns).
const std::array<BusModel, kBusModelCount>& busModels();

} // namespace backends

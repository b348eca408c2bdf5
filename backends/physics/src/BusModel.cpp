#include "backends/physics/BusModel.h"

#include <algorithm>

namespace backends {

const std::array<BusModel, kBusModelCount>& busModels() {
    // name, length, width, height, mass, power, top speed, brake, launch, steer, wheelbase, wheel, centre
    static const std::array<BusModel, kBusModelCount> models{{
        {"City Hopper", 8.5f, 2.35f, 2.9f, 7500.0f, 140.0f, 85.0f, 6.5f, 2.2f, 38.0f, 4.4f, 0.45f, 0.95f},
        {"Metro Twelve", 12.0f, 2.55f, 3.1f, 11500.0f, 210.0f, 90.0f, 6.0f, 1.9f, 36.0f, 5.9f, 0.5f, 1.05f},
        {"Intercity Coach", 12.8f, 2.55f, 3.6f, 13500.0f, 300.0f, 110.0f, 6.0f, 1.8f, 34.0f, 6.3f, 0.52f,
         1.2f},
        {"Double Decker", 11.4f, 2.55f, 4.3f, 12800.0f, 250.0f, 80.0f, 5.5f, 1.7f, 36.0f, 5.7f, 0.5f, 1.35f},
        {"Volt Express", 12.2f, 2.55f, 3.3f, 12500.0f, 330.0f, 100.0f, 6.5f, 2.4f, 36.0f, 6.0f, 0.5f, 0.9f},
    }};
    return models;
}

float BusModel::frontAxleZ() const {
    // A bus hangs a little further out behind than in front.
    const float overhangs = std::max(length - wheelbase, 0.0f);
    return length * 0.5f - overhangs * 0.45f;
}

rl::Vec3 BusModel::centerOfMass() const {
    return {0.0f, centerOfMassHeight, frontAxleZ() - wheelbase * 0.5f};
}

rl::Vec3 BusModel::driverEye() const {
    return {-(width * 0.5f - 0.65f), std::min(2.3f, height - 0.7f), length * 0.5f - 0.9f};
}

} // namespace backends

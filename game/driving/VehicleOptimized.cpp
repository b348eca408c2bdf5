/*
 * Compares the device's memory with a threshold in Start and switches bloom and its own object by
 * the result.
 */
#include "driving/VehicleOptimized.h"

#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/render/Bloom.h"

namespace game {

void VehicleOptimized::describe(rl::ClassBuilder<VehicleOptimized>& c) {
    c.field("_bus_mat", &VehicleOptimized::_bus_mat).field("_cam", &VehicleOptimized::_cam);
}

void VehicleOptimized::Start() {
    const bool enough = world().facilities().device.systemMemorySize() >= kBloomMemoryMb;
    if (rl::GameObject* camera = _cam.get()) {
        if (rl::Bloom* bloom = camera->GetComponent<rl::Bloom>()) {
            bloom->setEnabled(enough);
        }
    }
    // Outside the camera checks, so an empty _cam still leaves this object switched by memory.
    gameObject()->SetActive(enough);
}

} // namespace game

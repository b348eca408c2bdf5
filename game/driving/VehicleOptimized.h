#pragma once

#include "rl/Component.h"
#include "rl/GameObject.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/render/Material.h"

#include <memory>

namespace game {

// The memory gate of the driving camera's glow: on a device with less than 3000 MB the camera's bloom
// goes off and so does this object (with whatever extra detail hangs under it); otherwise both are on.
class VehicleOptimized : public rl::Component {
public:
    static constexpr int kBloomMemoryMb = 3000;

    std::shared_ptr<rl::Material> _bus_mat; // not used
    rl::Ref<rl::GameObject> _cam;

    void Start() override;

    static void describe(rl::ClassBuilder<VehicleOptimized>& c);
};

} // namespace game

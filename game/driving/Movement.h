#pragma once

#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/Reflection.h"

namespace game {

// Moves its object at a constant velocity, in units per second of game time.
class Movement : public rl::Component {
public:
    rl::Vec3 movementVector{};

    void Update() override;

    static void describe(rl::ClassBuilder<Movement>& c);
};

} // namespace game

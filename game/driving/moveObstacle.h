#pragma once

#include "rl/Component.h"
#include "rl/Reflection.h"

namespace game {

// Spins an obstacle about its own up axis at `speed` degrees a second of game time.
class moveObstacle : public rl::Component {
public:
    float speed = 5.0f;

    void Update() override;

    static void describe(rl::ClassBuilder<moveObstacle>& c);
};

} // namespace game

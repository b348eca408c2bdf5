#pragma once

#include "rl/Component.h"
#include "rl/Routine.h"

namespace game {

// The crash check on the bus: hitting an obstacle (tagged "Hurdle" or "hurdle") sounds the alarm,
// hides the driving screen, blinks the brake lamp and fails the level 2 s of game time later. After
// the finish line it ignores every collision.
class Collision_Handler : public rl::Component {
public:
    void OnCollisionEnter(const rl::Collision& collision) override;

private:
    rl::Routine Failed();

    [[maybe_unused]] bool once = false;
};

} // namespace game

#pragma once

#include "rl/Component.h"
#include "rl/Reflection.h"

namespace game {

// A trigger volume that starts the buses' second animation ("state" = 1 on each bus of the live store)
// when the player's bus drives into it.
class seconanimation : public rl::Component {
public:
    void OnTriggerEnter(rl::Collider& other) override;

    static void describe(rl::ClassBuilder<seconanimation>& c);
};

} // namespace game

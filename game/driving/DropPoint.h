#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"

namespace game {

// The final drop-off of a route: the bus is held for good, the confetti starts and the level is
// complete 2 s later.
class DropPoint : public rl::Component {
public:
    rl::Ref<rl::GameObject> NextPoint; // the stop doesn't use it
    bool IsLast = false;               // the stop doesn't use it

    void OnTriggerEnter(rl::Collider& other) override;

    static void describe(rl::ClassBuilder<DropPoint>& c);

private:
    rl::Routine ActivePassenger();
    // Completes the level at once; nothing calls it, the routine does the same after its wait.
    void StartMoving();
};

} // namespace game

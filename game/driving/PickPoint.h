#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"

namespace game {

// A short stop: the bus is held for 2 s of game time under the action camera, then released, and the
// next point of the route comes on.
class PickPoint : public rl::Component {
public:
    static rl::LiveRef<PickPoint> instance; // the most recently created one

    rl::Ref<rl::GameObject> Destination; // a place in the scene; the stop doesn't use it
    rl::Ref<rl::GameObject> NextPoint;

    void Awake() override;
    void OnTriggerEnter(rl::Collider& other) override;

    static void describe(rl::ClassBuilder<PickPoint>& c);

private:
    rl::Routine StartMoving();
};

} // namespace game

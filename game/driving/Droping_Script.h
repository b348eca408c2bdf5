#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"
#include "rl/nav/NavMeshAgent.h"

#include <vector>

namespace game {

// A drop-off stop: four passengers leave the bus one after another, each walking to a place of its
// own drawn from Destination, and 8 s after the bus arrived it is released. The last drop-off of a
// route (IsLast) completes the level; any other switches on the next point.
class Droping_Script : public rl::Component {
public:
    std::vector<rl::Ref<rl::NavMeshAgent>> Passengers; // the first four leave, in order
    std::vector<rl::Ref<rl::GameObject>> Destination;  // where they walk to
    rl::Ref<rl::GameObject> NextPoint;                 // used unless IsLast
    bool IsLast = false;

    void OnTriggerEnter(rl::Collider& other) override;

    static void describe(rl::ClassBuilder<Droping_Script>& c);

private:
    rl::Routine ActivePassenger();
    void letOut(std::size_t index);
    void StartMoving();
};

} // namespace game

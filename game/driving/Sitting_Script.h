#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"
#include "rl/nav/NavMeshAgent.h"

#include <vector>

namespace game {

// A boarding stop. Its passengers stand at the stop until the bus arrives, then walk to the bus door;
// each one who reaches it gets in (its object goes). The bus is held for 15 s of game time whether or
// not everyone is in, unless the player presses the boarding skip button.
class Sitting_Script : public rl::Component {
public:
    // The most recently created boarding stop: the one of the chain activated last, which the skip
    // button acts on.
    static rl::LiveRef<Sitting_Script> instance;

    std::vector<rl::Ref<rl::NavMeshAgent>> Passengers;
    rl::Ref<rl::GameObject> Destination; // the bus door, where the passengers walk to
    rl::Ref<rl::GameObject> NextPoint;
    rl::Ref<rl::GameObject> canskip_obj; // the boarding skip button; may be empty

    void Awake() override;
    void OnTriggerEnter(rl::Collider& other) override;

    // The boarding skip button (through the level controller): ends the boarding now.
    void skip_pickup_animation();

    static void describe(rl::ClassBuilder<Sitting_Script>& c);

private:
    rl::Routine CheckDistance();
    rl::Routine StartMoving();
    void stopDistanceCheck();

    [[maybe_unused]] bool Once = false;
    rl::RoutineHandle Co; // the pending distance check, once one has started another
};

} // namespace game

#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"

namespace game {

// The driving screen's own bus controls: the indicator state that the left, right and hazard buttons
// toggle, and the fuel tick that makes the bus's fuel consumption follow its speed once a second.
class Bus_Controls : public rl::Component {
public:
    static rl::LiveRef<Bus_Controls> instance; // the most recently created one

    // The indicator state: off, left, right or hazard (both). Not scene data: the buttons set it.
    bool IsLeft = false;
    bool IsRight = false;
    bool isDoorOpen = false; // the door; nothing sets or reads it yet

    void Awake() override;

    void LeftIndecator();
    void RightIndecator();
    void HazardLights();

    static void describe(rl::ClassBuilder<Bus_Controls>& c);

private:
    rl::Routine UpdateMoodImgColour();
};

} // namespace game

#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"

#include <vector>

namespace game {

// The bus's lamps: the brake lamps light while the driver brakes; on devices of 3 GB or less the signal
// and brake lamps stay off for good; after a crash the first brake lamp blinks.
class Lights_Handler : public rl::Component {
public:
    std::vector<rl::Ref<rl::GameObject>> brakeLights; // element 0 blinks after a crash
    rl::Ref<rl::GameObject> singal_left;
    rl::Ref<rl::GameObject> signal_right;
    rl::Ref<rl::GameObject> head_lights; // nothing switches it

    void Start() override;

    // The crash (through the crash check): element 0 of brakeLights blinks from now on.
    void _onfail();

    // The blink counter: 15 until the first blink, one less after each.
    float checkTime() const { return check_time; }

    static void describe(rl::ClassBuilder<Lights_Handler>& c);

private:
    // Run only as repeating calls, scheduled by these names.
    void CheckLights();
    void brake_lights_on();

    float check_time = 15.0f;
};

} // namespace game

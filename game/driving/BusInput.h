#pragma once

#include "rl/Component.h"
#include "rl/Reflection.h"

namespace game {

class CarController;

// The keyboard and stick driver of the bus it sits on: every physics step it fills the bus's controls
// from the input axes ("Vertical" above 0 is throttle, below 0 the brake, "Horizontal" steers), and
// every frame it shows how the bus moves, as the dashboard would.
class BusInput : public rl::Component {
public:
    enum class Motion { standing, forwards, backwards };
    enum class Turning { straight, left, right };

    // Read-outs, kept up to date every frame.
    float speed = 0;                  // km/h
    Motion motion = Motion::standing; // along the bus's nose, standing below 0.5 km/h
    Turning turning =
        Turning::straight; // which way the bus's heading turns, straight below 2 degrees a second

    void FixedUpdate() override;
    void Update() override;

    static void describe(rl::ClassBuilder<BusInput>& c);

private:
    CarController* car() const;
    float lastHeading_ = 0;
    double lastStepTime_ = 0;
    bool headingKnown_ = false;
};

} // namespace game

#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"
#include "rl/ui/Text.h"

namespace game {

// A traffic light at a crossing: red, yellow, green and red again, 5 s of game time each, from its
// first run on. The bus that leaves the crossing on red has not followed the signal; on yellow or
// green it has. It judges every pass.
class TrafficSignal : public rl::Component {
public:
    rl::Ref<rl::ui::Text> texttype; // the banner's label
    rl::Ref<rl::GameObject> Red;
    rl::Ref<rl::GameObject> Green;
    rl::Ref<rl::GameObject> Yellow;

    void Start() override;
    void OnTriggerExit(rl::Collider& other) override;

    bool isRed() const { return IsRed; }
    bool isYellow() const { return IsYellow; }
    bool isGreen() const { return IsGreen; }

    static void describe(rl::ClassBuilder<TrafficSignal>& c);

private:
    rl::Routine SignalHadler();

    bool IsGreen = false;
    bool IsRed = false;
    bool IsYellow = false;
};

} // namespace game

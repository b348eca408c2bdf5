#pragma once

#include "game/platform/CarController.h"
#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/ui/Text.h"

namespace game {

// The speedometer's figure: the driven bus's speed in whole km/h, written into its label after the
// frame's physics. It follows `vehicle` when set, else whichever bus the level controller chose.
class SpeedometerText : public rl::Component {
public:
    rl::Ref<rl::ui::Text> label;
    rl::Ref<CarController> vehicle;

    void LateUpdate() override;

    static void describe(rl::ClassBuilder<SpeedometerText>& c);

private:
    int shown_ = -1; // the figure on the label, so an unchanged speed rewrites nothing
};

} // namespace game

#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/ui/Text.h"

namespace game {

// A speed-limit sign: the bus entering at or below the limit has followed the rule, above it has not.
// It judges once; then its volume is switched off.
class SpeedChecker : public rl::Component {
public:
    float Speed = 0;               // the limit, km/h
    rl::Ref<rl::ui::Text> Message; // the banner's label

    void OnTriggerEnter(rl::Collider& other) override;

    static void describe(rl::ClassBuilder<SpeedChecker>& c);
};

} // namespace game

#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/ui/Text.h"

namespace game {

// A stop sign: the bus that comes to a standstill (1 km/h or less) inside the volume has followed the
// rule, at once; one that leaves without having stopped has not. It judges once; then its volume is
// switched off.
class StopChecker : public rl::Component {
public:
    rl::Ref<rl::ui::Text> texttype; // the banner's label

    void OnTriggerStay(rl::Collider& other) override;
    void OnTriggerExit(rl::Collider& other) override;

    bool stopped() const { return IsStopped; }

    static void describe(rl::ClassBuilder<StopChecker>& c);

private:
    void judged();

    bool IsStopped = false;
};

} // namespace game

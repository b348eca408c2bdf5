#pragma once

#include "rl/Component.h"
#include "rl/Reflection.h"

namespace game {

// Starts the application-not-responding watchdog of the host's application layer when it first runs,
// and lives across scene changes from then on. OnTestButtonClicked is the watchdog's test hook.
class PreemptANRs : public rl::Component {
public:
    void Start() override;

    void OnTestButtonClicked();

    static void describe(rl::ClassBuilder<PreemptANRs>& c);
};

} // namespace game

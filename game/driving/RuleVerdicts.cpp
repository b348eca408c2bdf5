/*
 * Small helpers between the rule checks and the level controller; without a level controller the
 * banner call does nothing.
 */
#include "driving/RuleVerdicts.h"

#include "driving/Gameplay.h"
#include "driving/StopProcedures.h"
#include "game/platform/CarController.h"

#include <string>

namespace game {

void notifyDriver() {
    if (Gameplay* level = levelController()) {
        level->ShowNotification();
    }
}

void showVerdict(const rl::Ref<rl::ui::Text>& label, std::string_view text) {
    if (rl::ui::Text* t = label.get()) {
        t->text = std::string(text);
    }
    notifyDriver();
}

// An empty result means no active bus, which callers must tell apart from a standing bus at 0.
std::optional<float> busSpeed() {
    if (const CarController* bus = activeBus()) {
        return bus->speed();
    }
    return std::nullopt;
}

} // namespace game

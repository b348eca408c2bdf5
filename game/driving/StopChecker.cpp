#include "driving/StopChecker.h"

#include "driving/PlayerTag.h"
#include "driving/RuleVerdicts.h"
#include "rl/GameObject.h"
#include "rl/physics/BoxCollider.h"

namespace game {

namespace {
constexpr float kStandstill = 1.0f; // km/h
}

void StopChecker::describe(rl::ClassBuilder<StopChecker>& c) {
    c.field("texttype", &StopChecker::texttype);
}

void StopChecker::OnTriggerStay(rl::Collider& other) {
    if (!isPlayer(other)) {
        return;
    }
    const std::optional<float> speed = busSpeed();
    if (!speed || *speed > kStandstill) {
        return;
    }
    IsStopped = true;
    showVerdict(texttype, kRuleFollowed);
    judged();
}

void StopChecker::OnTriggerExit(rl::Collider& other) {
    if (!isPlayer(other) || IsStopped) {
        return;
    }
    showVerdict(texttype, kRuleBroken);
    judged();
}

// Switching the volume off ends its contact with the bus without an exit: nothing more is judged.
void StopChecker::judged() {
    if (rl::BoxCollider* volume = GetComponent<rl::BoxCollider>()) {
        volume->setEnabled(false);
    }
}

} // namespace game

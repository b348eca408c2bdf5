/*
 * Judges the bus's speed as it enters the trigger, shows the verdict, then disables its box
 * collider so that the check counts once.
 */
#include "driving/SpeedChecker.h"

#include "driving/PlayerTag.h"
#include "driving/RuleVerdicts.h"
#include "rl/GameObject.h"
#include "rl/physics/BoxCollider.h"

namespace game {

void SpeedChecker::describe(rl::ClassBuilder<SpeedChecker>& c) {
    c.field("Speed", &SpeedChecker::Speed).field("Message", &SpeedChecker::Message);
}

void SpeedChecker::OnTriggerEnter(rl::Collider& other) {
    if (!isPlayer(other)) {
        return;
    }
    const std::optional<float> speed = busSpeed();
    // With no bus the volume stays enabled for a later entry.
    if (!speed) {
        return;
    }
    // The limit itself passes: with Speed 40, 40 follows the rule and 40.1 breaks it.
    showVerdict(Message, *speed <= Speed ? kRuleFollowed : kRuleBroken);
    if (rl::BoxCollider* volume = GetComponent<rl::BoxCollider>()) {
        volume->setEnabled(false);
    }
}

} // namespace game

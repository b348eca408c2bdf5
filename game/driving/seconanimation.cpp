#include "driving/seconanimation.h"

#include "driving/PlayerTag.h"
#include "menus/Store_Script.h"
#include "rl/GameObject.h"
#include "rl/anim/Animator.h"

namespace game {

void seconanimation::describe(rl::ClassBuilder<seconanimation>&) {}

void seconanimation::OnTriggerEnter(rl::Collider& other) {
    if (!isPlayer(other)) {
        return;
    }
    // Only a store that still lives: the buses of one whose scene is gone are gone with it.
    const Store_Script* store = Store_Script::instance.get();
    if (!store) {
        return;
    }
    for (const auto& bus : store->players) {
        if (const rl::GameObject* b = bus.get()) {
            if (rl::Animator* animator = b->GetComponent<rl::Animator>()) {
                animator->SetInteger("state", 1);
            }
        }
    }
}

} // namespace game

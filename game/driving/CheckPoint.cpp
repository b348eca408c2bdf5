/*
 * Passes the route from one gate to the next: only the player's collider triggers the hand-over,
 * and a gate works once per activation.
 */
#include "driving/CheckPoint.h"

#include "driving/Gameplay.h"
#include "driving/PlayerTag.h"
#include "driving/StopProcedures.h"
#include "rl/GameObject.h"

namespace game {

void CheckPoint::describe(rl::ClassBuilder<CheckPoint>& c) {
    c.field("NextPoint", &CheckPoint::NextPoint).field("Clip", &CheckPoint::Clip);
}

void CheckPoint::OnTriggerEnter(rl::Collider& other) {
    if (!isPlayer(other)) {
        return;
    }
    setObjectActive(NextPoint, true);
    if (Gameplay* level = levelController()) {
        // Played on the controller's source because this object is switched off just below.
        if (rl::AudioSource* source = level->BtnClickSource.get(); source && Clip) {
            source->PlayOneShot(Clip);
        }
    }
    gameObject()->SetActive(false);
}

} // namespace game

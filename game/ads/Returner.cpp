/*
 * Holds the time scale at 0 while the component is enabled.
 */
#include "ads/Returner.h"

#include "rl/GameObject.h"
#include "rl/World.h"

namespace game {

void Returner::OnEnable() {
    world().setTimeScale(0.0f);
}

// Also restores time when the panel closes without toshowad; after toshowad it sets 1 again.
void Returner::OnDisable() {
    world().setTimeScale(1.0f);
}

void Returner::toshowad() {
    world().setTimeScale(1.0f);
    StartCoroutine(hideSoon());
}

rl::Routine Returner::hideSoon() {
    co_await rl::WaitForSeconds(0.15);
    gameObject()->SetActive(false);
}

void Returner::describe(rl::ClassBuilder<Returner>& c) {
    c.op("toshowad", &Returner::toshowad);
}

} // namespace game

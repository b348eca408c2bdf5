/*
 * The bus's entry into the trigger arrives at the stop and starts StartMoving, which departs
 * toward NextPoint once its wait is over.
 */
#include "driving/PickPoint.h"

#include "driving/PlayerTag.h"
#include "driving/StopProcedures.h"

namespace game {

rl::LiveRef<PickPoint> PickPoint::instance;

namespace {
constexpr double kStopSeconds = 2.0; // game time
}

void PickPoint::describe(rl::ClassBuilder<PickPoint>& c) {
    c.field("Destination", &PickPoint::Destination).field("NextPoint", &PickPoint::NextPoint);
}

void PickPoint::Awake() {
    instance = this;
}

void PickPoint::OnTriggerEnter(rl::Collider& other) {
    if (!isPlayer(other)) {
        return;
    }
    arriveAt(*this);
    showActionCamera();
    StartCoroutine(StartMoving());
}

// The wait counts game time, so the stop lasts longer in real time while the game runs slowed.
rl::Routine PickPoint::StartMoving() {
    co_await rl::WaitForSeconds(kStopSeconds);
    departFrom(*this, NextPoint);
}

} // namespace game

#include "driving/DropPoint.h"

#include "driving/Gameplay.h"
#include "driving/PlayerTag.h"
#include "driving/StopProcedures.h"

namespace game {

namespace {
constexpr double kConfettiSeconds = 2.0; // real time
}

void DropPoint::describe(rl::ClassBuilder<DropPoint>& c) {
    c.field("NextPoint", &DropPoint::NextPoint).field("IsLast", &DropPoint::IsLast);
}

void DropPoint::OnTriggerEnter(rl::Collider& other) {
    if (!isPlayer(other)) {
        return;
    }
    // The cameras stay as they are: the player watches the confetti from the driving camera.
    arriveAt(*this);
    StartCoroutine(ActivePassenger());
}

rl::Routine DropPoint::ActivePassenger() {
    if (Gameplay* level = levelController()) {
        setObjectActive(level->Confetti, true);
    }
    co_await rl::WaitForSecondsRealtime(kConfettiSeconds);
    if (Gameplay* level = levelController()) {
        level->OnComplete();
    }
}

void DropPoint::StartMoving() {
    if (Gameplay* level = levelController()) {
        level->OnComplete();
    }
}

} // namespace game

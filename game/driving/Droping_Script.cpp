#include "driving/Droping_Script.h"

#include "driving/Gameplay.h"
#include "driving/PlayerTag.h"
#include "driving/StopProcedures.h"
#include "rl/GameObject.h"
#include "rl/World.h"

#include <array>

namespace game {

namespace {

// Real time: 1.5 s before the first passenger gets out, then the wait after each of the four.
constexpr double kBeforeFirst = 1.5;
constexpr std::array<double, 4> kAfterPassenger = {1.5, 1.5, 1.5, 2.0};

} // namespace

void Droping_Script::describe(rl::ClassBuilder<Droping_Script>& c) {
    c.field("Passengers", &Droping_Script::Passengers)
        .field("Destination", &Droping_Script::Destination)
        .field("NextPoint", &Droping_Script::NextPoint)
        .field("IsLast", &Droping_Script::IsLast);
}

void Droping_Script::OnTriggerEnter(rl::Collider& other) {
    if (!isPlayer(other)) {
        return;
    }
    arriveAt(*this);
    showActionCamera();
    StartCoroutine(ActivePassenger());
}

rl::Routine Droping_Script::ActivePassenger() {
    co_await rl::WaitForSecondsRealtime(kBeforeFirst);
    for (std::size_t i = 0; i < kAfterPassenger.size(); ++i) {
        letOut(i);
        co_await rl::WaitForSecondsRealtime(kAfterPassenger[i]);
    }
    StartMoving();
}

// The passenger comes out of the bus and walks to a place drawn for it alone. A stop with fewer
// passengers or no places (a slip in the scene) keeps its timing and lets out whom it has.
void Droping_Script::letOut(std::size_t index) {
    rl::NavMeshAgent* passenger = index < Passengers.size() ? Passengers[index].get() : nullptr;
    if (!passenger) {
        return;
    }
    passenger->gameObject()->SetActive(true);
    if (Destination.empty()) {
        return;
    }
    const auto pick = static_cast<std::size_t>(
        world().random().rangeExclusive(0, static_cast<std::int32_t>(Destination.size())));
    if (const rl::GameObject* place = Destination[pick].get()) {
        passenger->SetDestination(place->transform().position());
    }
}

void Droping_Script::StartMoving() {
    showDrivingScreen();
    leaveStop(*this);
    if (IsLast) {
        if (Gameplay* level = levelController()) {
            level->OnComplete();
        }
    } else {
        setObjectActive(NextPoint, true);
    }
}

} // namespace game

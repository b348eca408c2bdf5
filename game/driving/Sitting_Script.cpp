/*
 * Runs a boarding stop with two coroutines started by the bus's arrival: a repeating distance
 * check that hides passengers at the door, and a timeout that leaves the stop. The skip button
 * takes the same leaving steps early. Both ways out stop the check, leave the stop and switch on
 * NextPoint.
 */
#include "driving/Sitting_Script.h"

#include "driving/PlayerTag.h"
#include "driving/StopProcedures.h"
#include "rl/GameObject.h"
#include "rl/anim/Animator.h"

namespace game {

rl::LiveRef<Sitting_Script> Sitting_Script::instance;

namespace {

constexpr double kCheckSeconds = 0.25;  // real time
constexpr double kBoardingSeconds = 15; // game time
constexpr float kInTheBus = 0.1f;       // metres from the door
constexpr int kWalking = 1;             // the passengers' animation "state"

} // namespace

void Sitting_Script::describe(rl::ClassBuilder<Sitting_Script>& c) {
    c.field("Passengers", &Sitting_Script::Passengers)
        .field("Destination", &Sitting_Script::Destination)
        .field("NextPoint", &Sitting_Script::NextPoint)
        .field("canskip_obj", &Sitting_Script::canskip_obj)
        .op("skip_pickup_animation", &Sitting_Script::skip_pickup_animation);
}

void Sitting_Script::Awake() {
    instance = this;
    for (const auto& ref : Passengers) {
        rl::NavMeshAgent* passenger = ref.get();
        if (!passenger) {
            continue;
        }
        if (const rl::GameObject* door = Destination.get()) {
            // The destination is given ahead of time and the agent held by isStopped, so on
            // arrival clearing that flag is enough to start the walk.
            passenger->SetDestination(door->transform().position());
        }
        passenger->isStopped = true;
    }
}

void Sitting_Script::OnTriggerEnter(rl::Collider& other) {
    if (!isPlayer(other)) {
        return;
    }
    arriveAt(*this);
    for (const auto& ref : Passengers) {
        rl::NavMeshAgent* passenger = ref.get();
        if (!passenger) {
            continue;
        }
        passenger->isStopped = false;
        if (rl::Animator* animator = passenger->gameObject()->GetComponentInChildren<rl::Animator>(true)) {
            animator->SetInteger("state", kWalking);
        }
    }
    // The first check's handle is not kept: a skip before it has run stops nothing, and the stop's
    // departure ends it anyway.
    StartCoroutine(CheckDistance());
    StartCoroutine(StartMoving());
    showActionCamera();
    setObjectActive(canskip_obj, true);
}

// Makes one check and then starts its own successor, about four a second, until the stop is left.
// Without a door it goes on but hides nobody.
rl::Routine Sitting_Script::CheckDistance() {
    co_await rl::WaitForSecondsRealtime(kCheckSeconds);
    if (const rl::GameObject* door = Destination.get()) {
        const rl::Vec3 target = door->transform().position();
        for (const auto& ref : Passengers) {
            rl::NavMeshAgent* passenger = ref.get();
            // Hidden passengers stay in the list, so switching one off again on a later check
            // changes nothing.
            if (passenger && rl::distance(passenger->transform().position(), target) < kInTheBus) {
                passenger->gameObject()->SetActive(false);
            }
        }
    }
    // Each round stores the newest handle, as the one before belongs to a routine that is about to
    // end.
    Co = StartCoroutine(CheckDistance());
}

// No wait may follow leaveStop: it switches the stop's parent off, which ends this routine at its
// next suspension. The remaining lines run because they belong to the same step.
rl::Routine Sitting_Script::StartMoving() {
    co_await rl::WaitForSeconds(kBoardingSeconds);
    showDrivingScreen();
    stopDistanceCheck();
    leaveStop(*this);
    setObjectActive(canskip_obj, false);
    setObjectActive(NextPoint, true);
}

// Does the timeout's work at once, hiding the button first. Passengers still walking are not
// waited for.
void Sitting_Script::skip_pickup_animation() {
    setObjectActive(canskip_obj, false);
    showDrivingScreen();
    stopDistanceCheck();
    // Leaving the stop switches its parent off, which ends the boarding timeout with it.
    leaveStop(*this);
    setObjectActive(NextPoint, true);
}

void Sitting_Script::stopDistanceCheck() {
    if (Co) {
        StopCoroutine(Co);
    }
}

} // namespace game

/*
 * Steps a light through its phases with a coroutine that starts its successor, and judges the
 * player by the phase showing on leaving the volume.
 */
#include "driving/TrafficSignal.h"

#include "driving/PlayerTag.h"
#include "driving/RuleVerdicts.h"
#include "driving/StopProcedures.h"

namespace game {

namespace {
constexpr double kPhaseSeconds = 5.0; // game time
}

void TrafficSignal::describe(rl::ClassBuilder<TrafficSignal>& c) {
    c.field("texttype", &TrafficSignal::texttype)
        .field("Red", &TrafficSignal::Red)
        .field("Green", &TrafficSignal::Green)
        .field("Yellow", &TrafficSignal::Yellow);
}

// The lamps keep what the scene shows until the first change.
void TrafficSignal::Start() {
    // Set before the coroutine starts, because SignalHadler picks the next phase from the flags;
    // with none set the first change would go to red, not yellow.
    IsRed = true;
    StartCoroutine(SignalHadler());
}

rl::Routine TrafficSignal::SignalHadler() {
    co_await rl::WaitForSeconds(kPhaseSeconds);
    setObjectActive(Red, false);
    setObjectActive(Green, false);
    setObjectActive(Yellow, false);
    if (IsRed) {
        IsRed = false;
        IsYellow = true;
        setObjectActive(Yellow, true);
    } else if (IsYellow) {
        IsYellow = false;
        IsGreen = true;
        setObjectActive(Green, true);
    } else {
        IsGreen = false;
        IsRed = true;
        setObjectActive(Red, true);
    }
    // One run makes one change: yellow at about 5 s, green at 10 s, red again at 15 s.
    StartCoroutine(SignalHadler());
}

void TrafficSignal::OnTriggerExit(rl::Collider& other) {
    if (!isPlayer(other)) {
        return;
    }
    showVerdict(texttype, IsRed ? kSignalBroken : kSignalFollowed);
}

} // namespace game

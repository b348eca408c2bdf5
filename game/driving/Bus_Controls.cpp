#include "driving/Bus_Controls.h"

#include "driving/StopProcedures.h"
#include "game/platform/CarController.h"

namespace game {

rl::LiveRef<Bus_Controls> Bus_Controls::instance;

namespace {

constexpr double kFuelTickSeconds = 1.0; // game time
// Below this speed (km/h) the consumption keeps its last value; above it, it is speed / 250.
constexpr float kIdleSpeed = 10.0f;
constexpr float kSpeedPerConsumption = 250.0f;

} // namespace

void Bus_Controls::describe(rl::ClassBuilder<Bus_Controls>& c) {
    c.op("LeftIndecator", &Bus_Controls::LeftIndecator)
        .op("RightIndecator", &Bus_Controls::RightIndecator)
        .op("HazardLights", &Bus_Controls::HazardLights);
}

void Bus_Controls::Awake() {
    instance = this;
    StartCoroutine(UpdateMoodImgColour());
}

// A direction button turns its own indicator off when only that one is on, and otherwise leaves just
// its own on (from hazard too).
void Bus_Controls::LeftIndecator() {
    const bool onlyLeft = IsLeft && !IsRight;
    IsLeft = !onlyLeft;
    IsRight = false;
}

void Bus_Controls::RightIndecator() {
    const bool onlyRight = IsRight && !IsLeft;
    IsLeft = false;
    IsRight = !onlyRight;
}

// Hazard turns both off when both are on, and otherwise both on.
void Bus_Controls::HazardLights() {
    const bool hazard = IsLeft && IsRight;
    IsLeft = !hazard;
    IsRight = !hazard;
}

rl::Routine Bus_Controls::UpdateMoodImgColour() {
    co_await rl::WaitForSeconds(kFuelTickSeconds);
    if (CarController* bus = activeBus()) {
        const float speed = bus->speed();
        if (speed > kIdleSpeed) {
            bus->fuelConsumptionRate = speed / kSpeedPerConsumption;
        }
    }
    StartCoroutine(UpdateMoodImgColour());
}

} // namespace game

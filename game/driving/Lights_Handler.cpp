#include "driving/Lights_Handler.h"

#include "driving/Gameplay.h"
#include "driving/StopProcedures.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"

#include <cmath>

namespace game {

namespace {

// Devices with more memory than this (megabytes) run the brake lamps; the others keep them off.
constexpr int kLampMemory = 3072;
constexpr float kPeriod = 0.25f; // game time
constexpr float kBraking = 0.01f;

void setAll(const std::vector<rl::Ref<rl::GameObject>>& lamps, bool on) {
    for (const auto& lamp : lamps) {
        setObjectActive(lamp, on);
    }
}

} // namespace

void Lights_Handler::describe(rl::ClassBuilder<Lights_Handler>& c) {
    c.field("brakeLights", &Lights_Handler::brakeLights)
        .field("singal_left", &Lights_Handler::singal_left)
        .field("signal_right", &Lights_Handler::signal_right)
        .field("head_lights", &Lights_Handler::head_lights)
        .op("_onfail", &Lights_Handler::_onfail)
        .op("CheckLights", &Lights_Handler::CheckLights)
        .op("brake_lights_on", &Lights_Handler::brake_lights_on);
}

void Lights_Handler::Start() {
    if (world().facilities().device.systemMemorySize() > kLampMemory) {
        InvokeRepeating("CheckLights", kPeriod, kPeriod);
        return;
    }
    setObjectActive(signal_right, false);
    setObjectActive(singal_left, false);
    setAll(brakeLights, false);
}

void Lights_Handler::CheckLights() {
    const Gameplay* level = levelController();
    if (!level) {
        return;
    }
    const CarController* bus = level->myPlayer.get();
    if (!bus) {
        return;
    }
    setAll(brakeLights, bus->brakeInput() > kBraking);
}

void Lights_Handler::_onfail() {
    InvokeRepeating("brake_lights_on", kPeriod, kPeriod);
}

// On when the counter is even, off when odd: 15 off, 14 on, ... The remainder keeps the counter's
// sign, so -1 is off and -2 on, and the blink goes on past zero.
void Lights_Handler::brake_lights_on() {
    if (!levelController() || brakeLights.empty()) {
        return;
    }
    setObjectActive(brakeLights[0], std::fmod(check_time, 2.0f) == 0.0f);
    check_time -= 1.0f;
}

} // namespace game

#pragma once

#include "game/platform/SettingsStore.h"
#include "rl/World.h"

namespace game {

// The settings store of the component's world. A world without one (a bare test world) gets a
// store in memory, so game code never has to check.
SettingsStore& prefs(const rl::World& world);
inline SettingsStore& prefs(const rl::Component& component) {
    return prefs(component.world());
}

} // namespace game

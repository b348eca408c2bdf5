#pragma once

#include "rl/World.h"

namespace game {

// The player platform the game runs on. The front end provides it
// (`world.provide<RuntimePlatform>(&platform)`); a world without it runs as the desktop player.
enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer };

inline RuntimePlatform runtimePlatform(const rl::World& world) {
    const RuntimePlatform* platform = world.service<RuntimePlatform>();
    return platform ? *platform : RuntimePlatform::LinuxPlayer;
}

} // namespace game

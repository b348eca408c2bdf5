#pragma once

namespace rl {
class Resources;
}

namespace game {

// The resource paths of the menu's sounds: its button click, and the folder of horns that the horn
// buttons draw from.
namespace menusounds {
inline constexpr const char* click = "MenuSounds/click";
inline constexpr const char* hornFolder = "HornSounds";
inline constexpr int hornCount = 4;
} // namespace menusounds

// Makes the menu's sounds and registers those that aren't there yet, so that calling it again keeps
// the clips already handed out. The same samples on every run.
void makeMenuSounds(rl::Resources& resources);

} // namespace game

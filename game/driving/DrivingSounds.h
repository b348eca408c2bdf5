#pragma once

namespace rl {
class Resources;
}

namespace game {

// The resource paths of the driving scene's sounds.
namespace sounds {
inline constexpr const char* click = "sounds/click";
inline constexpr const char* engineStart = "sounds/engine_start";
inline constexpr const char* alarm = "sounds/alarm";
inline constexpr const char* coin = "sounds/coin";
inline constexpr const char* levelComplete = "sounds/level_complete";
inline constexpr const char* levelFailed = "sounds/level_failed";
inline constexpr const char* ambient = "sounds/ambient_city";
inline constexpr const char* busEngine = "sounds/bus_engine";
inline constexpr const char* horn = "sounds/horn"; // the bus's horn, from the driving screen's button
} // namespace sounds

// Makes the driving scene's sounds and registers them under their paths. The same samples on every
// run; safe to call again (the clips are made anew).
void makeDrivingSounds(rl::Resources& resources);

} // namespace game

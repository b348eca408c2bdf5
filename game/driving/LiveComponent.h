#pragma once

#include <string_view>

namespace rl {
class Component;
class World;
} // namespace rl

namespace game {

// The level controller calls into components that other parts of the game bring (the review prompt,
// the orbit camera, the boarding at stops) only while one of them is live. They are reached by their
// scene-data class name, so that the driving scene runs the same with or without them.

// The first component of that class (or of a class built on it) that has woken and is not destroyed,
// on an active object or not, the survivors of scene changes first; null when there is none.
rl::Component* liveComponent(const rl::World& world, std::string_view className);

// Whether there is such a component whose class has that operation (taking no argument).
bool canCallLive(const rl::World& world, std::string_view className, std::string_view operation);

// Calls an operation without an argument on that component. False, and nothing called, when there is
// no live component of the class or the class has no such operation.
bool callLive(rl::World& world, std::string_view className, std::string_view operation);

} // namespace game

#pragma once

#include "rl/Log.h"
#include "rl/World.h"

#include <string>
#include <string_view>

namespace game {

// The bridge to the host's application layer: looks up a class there by name and calls one of its
// static methods, without arguments.
class HostBridge {
public:
    virtual ~HostBridge() = default;

    // False (with a logged error naming the class and method) when either is missing.
    virtual bool CallStatic(std::string_view className, std::string_view method) = 0;
};

// Calls through the world's host bridge; without one, the call fails with a warning and the game goes
// on.
inline bool callHostStatic(const rl::World& world, std::string_view className, std::string_view method) {
    if (HostBridge* bridge = world.service<HostBridge>()) {
        return bridge->CallStatic(className, method);
    }
    rl::logWarning("no host bridge: " + std::string(className) + "." + std::string(method) + " not called");
    return false;
}

} // namespace game

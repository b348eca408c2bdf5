#pragma once

#include "rl/Log.h"
#include "rl/World.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace game {

// The host's activity class, whose static field "currentActivity" is the running activity.
inline constexpr const char* kHostActivityClass = "com.routeline.player.HostActivity";

// An object of the host's application layer, as the bridge hands it out.
struct HostObject {
    std::uint64_t id = 0;
    std::string className;
};

// A value passed to or got from the host: nothing, a text, or one of its objects.
using HostValue = std::variant<std::monostate, std::string, HostObject>;

// The bridge to the host's application layer: looks up a class there by name and calls one of its
// static methods, makes objects of it and calls their methods. Every call that can't be made (a class,
// method or field that is missing) fails with a logged error and the game goes on.
class HostBridge {
public:
    virtual ~HostBridge() = default;

    // A static method without arguments. False (with a logged error naming the class and method) when
    // either is missing.
    virtual bool CallStatic(std::string_view className, std::string_view method) = 0;

    // A new object of the class, made without arguments; none when the class is missing.
    virtual std::optional<HostObject> NewObject(std::string_view className) {
        logMissing(className, "new");
        return std::nullopt;
    }
    // A method of an object with arguments; none when the call could not be made.
    virtual std::optional<HostValue> CallMethod(const HostObject& object, std::string_view method,
                                                const std::vector<HostValue>& args) {
        (void)args;
        logMissing(object.className, method);
        return std::nullopt;
    }
    // A static method with arguments; none when the call could not be made.
    virtual std::optional<HostValue> CallStaticMethod(std::string_view className, std::string_view method,
                                                      const std::vector<HostValue>& args) {
        (void)args;
        logMissing(className, method);
        return std::nullopt;
    }
    // A static field's value; none when it is missing.
    virtual std::optional<HostValue> GetStaticField(std::string_view className, std::string_view field) {
        logMissing(className, field);
        return std::nullopt;
    }

private:
    static void logMissing(std::string_view className, std::string_view member) {
        rl::logError("host bridge: no " + std::string(className) + "." + std::string(member));
    }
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

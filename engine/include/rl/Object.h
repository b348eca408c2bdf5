#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace rl {

using InstanceId = std::int64_t;

// What game objects and components share: an identity, and the knowledge of whether they still live.
// A destroyed object's memory stays valid for as long as someone holds a strong reference to it, but
// it reads as "no live instance" everywhere.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    // A copy is a new object: it gets its own identity and starts alive.
    Object(const Object&) : std::enable_shared_from_this<Object>() {}
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    InstanceId instanceId() const { return id_; }
    bool destroyed() const { return destroyed_; }

private:
    friend class World;
    friend class GameObject;
    InstanceId id_ = 0;
    bool destroyed_ = false;
};

// Thrown when game code reaches through a reference whose target is gone. The runtime catches it
// around every call into a component, logs it and carries on with the next component, so one bad
// reference in a scene costs that call and not the game.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace rl

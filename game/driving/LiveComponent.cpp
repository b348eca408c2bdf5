/*
 * Finds a woken component by class name and calls one of its argument-free operations through
 * reflection. Both public call functions go through the same two steps, liveComponent for the
 * target and plainOperation for the operation, so canCallLive and callLive agree on what can be
 * called.
 */
#include "driving/LiveComponent.h"

#include "rl/GameObject.h"
#include "rl/Reflection.h"
#include "rl/World.h"

#include <vector>

namespace game {

namespace {

// Walks from the component's own class up its bases, so asking for a base class also finds derived
// ones. A component without class info matches nothing.
bool isOfClass(const rl::Component& c, std::string_view className) {
    for (const rl::ClassInfo* k = c.classInfo(); k; k = k->base) {
        if (k->name == className) {
            return true;
        }
    }
    return false;
}

// Depth first: an object's own components come before its children's, and one child's whole
// subtree before the next child.
rl::Component* findIn(const rl::GameObject& object, std::string_view className) {
    for (const auto& c : object.components()) {
        if (!c->destroyed() && c->hasAwoken() && isOfClass(*c, className)) {
            return c.get();
        }
    }
    for (const rl::GameObject* child : object.children()) {
        if (rl::Component* found = findIn(*child, className)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

rl::Component* liveComponent(const rl::World& world, std::string_view className) {
    // An unregistered name cannot match any component, so the walk over every object is spared.
    if (!rl::ClassRegistry::instance().find(className)) {
        return nullptr;
    }
    for (const rl::GameObject* root : world.allRoots()) {
        if (rl::Component* found = findIn(*root, className)) {
            return found;
        }
    }
    return nullptr;
}

namespace {
// Operations that take an argument are refused, which is why callLive can pass an empty OpArg.
const rl::OperationInfo* plainOperation(const rl::Component* target, std::string_view operation) {
    if (!target || !target->classInfo()) {
        return nullptr;
    }
    const rl::OperationInfo* op = target->classInfo()->findOperation(operation);
    return op && op->arg == rl::ArgKind::None ? op : nullptr;
}
} // namespace

bool canCallLive(const rl::World& world, std::string_view className, std::string_view operation) {
    return plainOperation(liveComponent(world, className), operation) != nullptr;
}

bool callLive(rl::World& world, std::string_view className, std::string_view operation) {
    rl::Component* target = liveComponent(world, className);
    const rl::OperationInfo* op = plainOperation(target, operation);
    if (!op) {
        return false;
    }
    // A string_view need not end in a null character, so it is copied to get a proper C string.
    const std::string what(operation);
    world.safeCall(*target, what.c_str(), [&] { op->call(*target, rl::OpArg{}); });
    return true;
}

} // namespace game

/*
 * Ties a component to its object and its world. Routines and delayed calls are handed to the World
 * with the component as their owner; without a world, requests are dropped and queries answer
 * false. The callable_ flag is worked out here from the component's state and mirrored to the
 * world, while transform() and world() throw when what they return is missing.
 */
#include "rl/Component.h"

#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/Reflection.h"
#include "rl/World.h"

#include <algorithm>

namespace rl {

// Members not named here aren't taken from the other component; they start from their own
// initialisers.
Component::Component(const Component& other)
    : Object(other), info_(other.info_), callbacks_(other.callbacks_), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform& Component::transform() const {
    if (!gameObject_) {
        throwMissingReference("Transform");
    }
    return gameObject_->transform();
}

World& Component::world() const {
    if (!world_) {
        throwMissingReference("World");
    }
    return *world_;
}

// Has to run after a change to any of these inputs, since callable_ is a stored result. The world
// hears of it only when the result flips: enabling a component that hasn't started leaves it false
// and sends nothing.
void Component::refreshCallable() {
    const bool now = !destroyed() && started_ && enabled_ && objectActive_;
    if (now != callable_) {
        callable_ = now;
        if (world_) {
            world_->mirrorCallable(*this);
        }
    }
}

void Component::setEnabled(bool value) {
    if (world_ && gameObject_) {
        world_->setComponentEnabled(*this, value);
    } else {
        enabled_ = value;
        refreshCallable();
    }
}

// Needs awake_ rather than started_, and asks the object directly instead of reading
// objectActive_, so it can be true while callable_ is still false.
bool Component::isActiveAndEnabled() const {
    return !destroyed() && enabled_ && awake_ && gameObject_ && gameObject_->activeInHierarchy();
}

std::string Component::className() const {
    if (info_) {
        return info_->name;
    }
    return typeid(*this).name();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!world_) {
        return {};
    }
    return world_->startRoutine(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
    if (world_) {
        world_->stopRoutine(handle);
    }
}

void Component::StopAllCoroutines() {
    if (world_) {
        world_->stopRoutines(*this);
    }
}

void Component::Invoke(std::string_view operation, float delay) {
    if (world_) {
        world_->invoke(*this, operation, delay, -1.0f);
    }
}

void Component::InvokeRepeating(std::string_view operation, float delay, float period) {
    if (!world_) {
        return;
    }
    // Negated so that a NaN period is refused too. Invoke's period of -1 can't be confused with a
    // repeat, as only periods above 0.00001 get past here.
    if (!(period > 0.00001f)) {
        logError("Invoke repeat rate has to be larger than 0.00001F (" + className() + "." +
                 std::string(operation) + ")");
        return;
    }
    world_->invoke(*this, operation, delay, period);
}

void Component::CancelInvoke() {
    if (world_) {
        world_->cancelInvokes(*this, std::nullopt);
    }
}

void Component::CancelInvoke(std::string_view operation) {
    if (world_) {
        world_->cancelInvokes(*this, operation);
    }
}

bool Component::IsInvoking(std::string_view operation) const {
    return world_ && world_->isInvoking(*this, operation);
}

bool Component::IsInvoking() const {
    return world_ && world_->isInvoking(*this, std::nullopt);
}

Object* detail::settlePending(const std::weak_ptr<const Object>& cell) {
    // Holding the shared pointer keeps the cell alive while target() runs. An expired cell, or one
    // that isn't a PendingTarget, gives null.
    const std::shared_ptr<const Object> held = cell.lock();
    const auto* pending = dynamic_cast<const PendingTarget*>(held.get());
    // The cell is the reference's own: reading through a const reference may still make what it names.
    return pending ? const_cast<PendingTarget*>(pending)->target() : nullptr;
}

[[noreturn]] void throwMissingReference(const char* typeName) {
    throw MissingReference(std::string("the ") + typeName +
                           " referred to has been destroyed or was never set");
}

} // namespace rl

/*
 * Runs what is hooked up to a control's event: first the stored calls, whose class and operation
 * names are looked up on the target's components at each call, then the listener functions. A
 * stored call that finds nothing is logged and skipped, so those after it still run.
 */
#include "rl/Event.h"

#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"

namespace rl {

bool runPersistentCall(const PersistentCall& call, const OpArg* overrideArg) {
    GameObject* target = call.target.get();
    if (!target) {
        logWarning("a control's call of " + call.className + "." + call.operation + " has no target object");
        return false;
    }
    // The object itself: the call designers use most, to show or hide a panel.
    if (call.className == "GameObject" && call.operation == "SetActive") {
        // An argument that isn't a bool counts as false and hides the object.
        const bool* on = std::get_if<bool>(&call.argument);
        target->SetActive(on && *on);
        return true;
    }
    for (const auto& c : target->components()) {
        if (c->destroyed()) {
            continue;
        }
        const ClassInfo* info = c->classInfo();
        // Walking up the base classes lets a call that names a base reach a derived component. If
        // that component lacks the operation, the search goes on with the next one.
        for (const ClassInfo* k = info; k; k = k->base) {
            if (k->name != call.className) {
                continue;
            }
            const OperationInfo* op = info->findOperation(call.operation);
            if (!op) {
                break;
            }
            // The event's value replaces the stored argument only where the operation takes a
            // float; one that takes a bool keeps its stored argument.
            const OpArg& arg = overrideArg && op->arg == ArgKind::Float ? *overrideArg : call.argument;
            target->world().safeCall(*c, call.operation.c_str(), [&] { op->call(*c, arg); });
            return true;
        }
    }
    logWarning("a control's call of " + call.className + "." + call.operation +
               " found no such operation on '" + target->path() + "'");
    return false;
}

void Event::invoke() const {
    const auto calls_ = calls; // a call may change the event it came from
    for (const auto& call : calls_) {
        runPersistentCall(call);
    }
    // Copied after the stored calls have run, so a listener that one of them adds still runs this
    // time, while one added by a listener waits for the next invoke.
    const auto listeners = listeners_;
    for (const auto& l : listeners) {
        l();
    }
}

void FloatEvent::invoke(float value) const {
    const OpArg v{value};
    const auto calls_ = calls;
    for (const auto& call : calls_) {
        runPersistentCall(call, &v);
    }
    const auto listeners = listeners_;
    for (const auto& l : listeners) {
        l(value);
    }
}

} // namespace rl

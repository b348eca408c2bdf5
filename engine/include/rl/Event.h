#pragma once

#include "rl/Ref.h"
#include "rl/Reflection.h"

#include <functional>
#include <string>
#include <vector>

namespace rl {

class Component;
class GameObject;

// One call a control makes, as scene data sets it: an operation of a component (by its class name on a
// target object) with the one argument the designer typed in. The class "GameObject" with the
// operation "SetActive" and a bool shows or hides the target object itself.
struct PersistentCall {
    Ref<GameObject> target;
    std::string className; // the class of the component on `target` whose operation is called
    std::string operation;
    OpArg argument;
};

// What a button's click, a slider's change or a pointer trigger calls: the calls set in scene data,
// then any listeners game code added at run time. A call whose target or operation is gone is
// skipped with a warning; the others still run.
class Event {
public:
    std::vector<PersistentCall> calls;

    Event() = default;
    // A copy (a copied template's button) keeps the designer's calls but not the run-time listeners,
    // which belong to whoever added them to the original.
    Event(const Event& other) : calls(other.calls) {}
    Event& operator=(const Event& other) {
        calls = other.calls;
        return *this;
    }

    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

    void invoke() const;

private:
    std::vector<std::function<void()>> listeners_;
};

// The same with a float value (a slider's change); a persistent call whose operation takes a float
// receives the value, any other argument kind gets what the designer typed in.
class FloatEvent {
public:
    std::vector<PersistentCall> calls;

    FloatEvent() = default;
    FloatEvent(const FloatEvent& other) : calls(other.calls) {}
    FloatEvent& operator=(const FloatEvent& other) {
        calls = other.calls;
        return *this;
    }

    void addListener(std::function<void(float)> listener) { listeners_.push_back(std::move(listener)); }
    void removeAllListeners() { listeners_.clear(); }

    void invoke(float value) const;

private:
    std::vector<std::function<void(float)>> listeners_;
};

// Runs one persistent call; false (with a warning naming what is missing) when it can't.
bool runPersistentCall(const PersistentCall& call, const OpArg* overrideArg = nullptr);

} // namespace rl

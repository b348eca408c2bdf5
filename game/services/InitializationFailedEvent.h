#pragma once

#include "rl/Event.h"

#include <functional>
#include <string>
#include <vector>

namespace game {

// A scene-bindable event that carries the error a service start-up ended with. A bound operation that
// takes a text receives the error; any other gets what the designer typed in.
class InitializationFailedEvent {
public:
    std::vector<rl::PersistentCall> calls;

    void addListener(std::function<void(const std::string&)> listener) {
        listeners_.push_back(std::move(listener));
    }
    void removeAllListeners() { listeners_.clear(); }

    void invoke(const std::string& error) const;

private:
    std::vector<std::function<void(const std::string&)>> listeners_;
};

} // namespace game

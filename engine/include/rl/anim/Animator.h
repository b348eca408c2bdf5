#pragma once

#include "rl/Component.h"
#include "rl/Fresh.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rl {

template <class T> class ClassBuilder;

// An animation controller as the game drives it: named bool, int and float parameters that its
// animation states follow ("show" slides a banner in, "state" 1 makes a passenger walk), switched on
// and off through its enabled flag. Headless there is nothing to draw; every Set is recorded so that
// tests and scenarios can follow what the game asked for. Parameters keep their values while the
// object is inactive.
class Animator final : public Component {
public:
    using Value = std::variant<bool, int, float>;

    struct ParameterSet {
        std::string name;
        Value value;
        std::int64_t frame = 0;
    };

    std::string controller; // the name of the animation controller (scene data)

    void SetBool(std::string_view name, bool value) { set(name, value); }
    void SetInteger(std::string_view name, int value) { set(name, value); }
    void SetFloat(std::string_view name, float value) { set(name, value); }
    // A parameter never set, or set as another type, reads as false, 0 or 0.0.
    bool GetBool(std::string_view name) const { return get<bool>(name); }
    int GetInteger(std::string_view name) const { return get<int>(name); }
    float GetFloat(std::string_view name) const { return get<float>(name); }
    bool hasParameter(std::string_view name) const {
        return run_->parameters.find(name) != run_->parameters.end();
    }

    // Every Set, oldest first (the oldest go when very many pile up).
    const std::vector<ParameterSet>& history() const { return run_->history; }
    static constexpr std::size_t kHistoryLimit = 1000;

    static void describe(ClassBuilder<Animator>& c);

private:
    void set(std::string_view name, Value value);
    template <class T> T get(std::string_view name) const {
        const auto it = run_->parameters.find(name);
        if (it == run_->parameters.end() || !std::holds_alternative<T>(it->second)) {
            return T{};
        }
        return std::get<T>(it->second);
    }

    struct State {
        std::map<std::string, Value, std::less<>> parameters;
        std::vector<ParameterSet> history;
    };
    Fresh<State> run_;
};

} // namespace rl

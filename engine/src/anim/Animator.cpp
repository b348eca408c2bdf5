/*
 * Keeps the latest value for each parameter name, along with a bounded history of the writes,
 * repeated values included.
 */
#include "rl/anim/Animator.h"

#include "rl/Reflection.h"
#include "rl/World.h"

namespace rl {

void Animator::describe(ClassBuilder<Animator>& c) {
    c.field("controller", &Animator::controller);
}

void Animator::set(std::string_view name, Value value) {
    const auto it = run_->parameters.find(name);
    if (it == run_->parameters.end()) {
        run_->parameters.emplace(std::string(name), value);
    } else {
        it->second = value;
    }
    // A full history loses its older half in one erase, so not every later write has to shift the
    // entries.
    if (run_->history.size() >= kHistoryLimit) {
        run_->history.erase(run_->history.begin(),
                            run_->history.begin() + static_cast<std::ptrdiff_t>(kHistoryLimit / 2));
    }
    run_->history.push_back({std::string(name), value, gameObject() ? world().time().frameCount : 0});
}

} // namespace rl

/*
 * Runs a clock from each enabling up to length and invokes onEnd in the frame that reaches it;
 * with a length of 0 the clock never starts, so onEnd isn't invoked.
 */
#include "rl/anim/ActivationAnimation.h"

#include "rl/Reflection.h"
#include "rl/World.h"

#include <algorithm>

namespace rl {

void ActivationAnimation::describe(ClassBuilder<ActivationAnimation>& c) {
    c.field("clip", &ActivationAnimation::clip)
        .field("length", &ActivationAnimation::length)
        .atLeast(0)
        .field("onEnd", &ActivationAnimation::onEnd);
}

void ActivationAnimation::OnEnable() {
    ++run_->playCount;
    run_->time = 0.0f;
}

void ActivationAnimation::Update() {
    if (run_->time < length) {
        // Capped at length, so the outer test fails from the next frame on and onEnd isn't
        // repeated.
        run_->time = std::min(length, run_->time + world().time().deltaTime);
        if (run_->time >= length) {
            onEnd.invoke();
        }
    }
}

} // namespace rl

#pragma once

#include "rl/Component.h"
#include "rl/Event.h"
#include "rl/Fresh.h"

#include <string>

namespace rl {

template <class T> class ClassBuilder;

// An object's own animation that plays from the start every time the object is activated (a fade
// image: deactivating and activating it replays the fade). It runs on scaled time for `length`
// seconds; at its end it calls `onEnd` (an animation's end event: an intro that ends itself).
class ActivationAnimation final : public Component {
public:
    std::string clip;    // the name of the animation (scene data)
    float length = 1.0f; // seconds
    Event onEnd;

    // How many times it has started, and how far the current run is.
    int playCount() const { return run_->playCount; }
    float time() const { return run_->time; }
    bool isPlaying() const { return run_->playCount > 0 && run_->time < length; }

    void OnEnable() override;
    void Update() override;

    static void describe(ClassBuilder<ActivationAnimation>& c);

private:
    struct State {
        int playCount = 0;
        float time = 0.0f;
    };
    Fresh<State> run_;
};

} // namespace rl

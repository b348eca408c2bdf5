#pragma once

#include <atomic>

namespace rl {

// Something that finishes later: a scene load, a web request. Routines can wait for it.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    float progress() const { return progress_; }
    bool isDone() const { return done_; }

    // For scene loads: while false, the load stops at 0.9 and the new scene is held back.
    bool allowSceneActivation = true;

    void setProgress(float p) { progress_ = p; }
    void finish() {
        progress_ = 1.0f;
        done_ = true;
    }

private:
    float progress_ = 0.0f;
    bool done_ = false;
};

} // namespace rl

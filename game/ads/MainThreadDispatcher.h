#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Routine.h"

#include <functional>

namespace rl {
class MainThreadQueue;
}

namespace game {

class MainThreadDispatcher;

// Where a thread of the ads SDK may hand work that must run as a timed routine on the main thread.
// Taken on the main thread; copies may then be used from any thread.
class DispatchTarget {
public:
    DispatchTarget() = default;
    DispatchTarget(rl::MainThreadQueue& queue, rl::Ref<rl::Component> runner)
        : queue_(&queue), runner_(std::move(runner)) {}

    // Starts the routine made by makeRoutine on the runner during the next frame on the main thread;
    // nothing happens if the runner is gone by then.
    void enqueue(std::function<rl::Routine()> makeRoutine) const;
    explicit operator bool() const { return queue_ != nullptr; }

private:
    rl::MainThreadQueue* queue_ = nullptr;
    rl::Ref<rl::Component> runner_;
};

// The scene's main-thread dispatch queue: the routines handed to it run on this component, so they
// live as long as the ads objects that carry it.
class MainThreadDispatcher : public rl::Component {
public:
    static rl::LiveRef<MainThreadDispatcher> instance;

    void Awake() override;

    DispatchTarget target();
};

} // namespace game

#pragma once

#include "rl/AsyncOperation.h"
#include "rl/World.h"

#include <chrono>
#include <memory>
#include <thread>

namespace adstest {

// Runs frames until the operation is done (the fetch's worker thread is real, so frames wait a little
// between them), then a few more for the continuations it posts. Bounded: a fetch that never ends
// leaves the operation not done, which the test then sees.
inline void settle(rl::World& world, const std::shared_ptr<rl::AsyncOperation>& operation) {
    for (int i = 0; i < 2000 && operation && !operation->isDone(); ++i) {
        world.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    world.runFrames(3);
}

// A fixed fetch time, so that the log lines are the same on every run.
inline std::chrono::system_clock::time_point fixedTime() {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1767323045)); // 2026-01-02 03:04:05 UTC
}

} // namespace adstest

#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace rl {

// Work handed to the main thread. Any thread may post; the world drains the queue once per frame on the
// main thread, running the work in the order it was posted. Work posted while draining runs next frame.
class MainThreadQueue {
public:
    void post(std::function<void()> work);
    // Runs everything posted so far; returns how many items ran.
    std::size_t drain();
    std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> items_;
};

} // namespace rl

/*
 * Collects work under a lock until drain() runs it on its caller's thread, in the order posted.
 */
#include "rl/MainThreadQueue.h"

namespace rl {

void MainThreadQueue::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(work));
}

std::size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Work runs outside the lock, so it may call post(); what it posts waits for the next
        // drain.
        batch.swap(items_);
    }
    for (auto& work : batch) {
        if (work) {
            work();
        }
    }
    return batch.size();
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

} // namespace rl

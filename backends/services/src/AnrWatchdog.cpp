#include "backends/services/AnrWatchdog.h"

#include "rl/Log.h"

#include <algorithm>
#include <string>

namespace backends {

namespace {

std::chrono::milliseconds since(AnrWatchdog::Clock::time_point from) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(AnrWatchdog::Clock::now() - from);
}

} // namespace

AnrWatchdog::AnrWatchdog(std::chrono::milliseconds threshold)
    : threshold_(std::max(threshold, std::chrono::milliseconds(1))), lastBeat_(Clock::now()) {}

AnrWatchdog::~AnrWatchdog() {
    stop();
}

void AnrWatchdog::start() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) {
        return;
    }
    stopping_ = false;
    stalled_ = false;
    lastBeat_ = Clock::now();
    thread_ = std::thread([this] { watch(); });
}

void AnrWatchdog::stop() {
    std::thread finished;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        finished = std::move(thread_);
    }
    changed_.notify_all();
    if (finished.joinable()) {
        finished.join();
    }
}

bool AnrWatchdog::running() const {
    std::lock_guard lock(mutex_);
    return thread_.joinable();
}

void AnrWatchdog::heartbeat() {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    const auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastBeat_);
    // A stall only just past the threshold can end before the watcher has looked: the beat that ends
    // it reports it, so every stall longer than the threshold is told with its duration.
    if (stalled_ || (thread_.joinable() && !stopping_ && duration > threshold_)) {
        reports_.push_back(StallReport{duration, true});
        rl::logWarning("ANR watchdog: the main loop was stalled for " + std::to_string(duration.count()) +
                       " ms");
        stalled_ = false;
        changed_.notify_all();
    }
    lastBeat_ = now;
}

void AnrWatchdog::watch() {
    // While a stall is reported, look now and then for the stop; otherwise look just after the moment
    // the loop would pass the threshold since its last beat, so a stall is seen as soon as it is one.
    const auto poll = std::max(threshold_ / 4, std::chrono::milliseconds(1));
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const Clock::time_point due =
            stalled_ ? Clock::now() + poll : lastBeat_ + threshold_ + std::chrono::milliseconds(1);
        changed_.wait_until(lock, due, [this] { return stopping_; });
        if (stopping_ || stalled_) {
            continue;
        }
        const auto stuck = since(lastBeat_);
        if (stuck > threshold_) {
            stalled_ = true;
            reports_.push_back(StallReport{stuck, false});
            rl::logWarning("ANR watchdog: the main loop has not ticked for " + std::to_string(stuck.count()) +
                           " ms (threshold " + std::to_string(threshold_.count()) + " ms)");
            changed_.notify_all();
        }
    }
}

std::vector<StallReport> AnrWatchdog::reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
}

bool AnrWatchdog::waitForReports(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this, count] { return reports_.size() >= count; });
}

} // namespace backends

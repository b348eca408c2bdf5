#pragma once

#include "rl/World.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace backends {

// One stall of the main loop the watchdog saw.
struct StallReport {
    std::chrono::milliseconds duration{0};
    bool ended = false; // false: seen while the loop was still stuck; true: the loop ticked again
};

// The application-not-responding watchdog: a thread of its own that notices when the main loop has
// not ticked for longer than the threshold and logs a report naming how long it has been stuck, then a
// second one with the whole stall once the loop ticks again. A stall that ends before the thread has
// seen it still gets the second report, so every stall longer than the threshold is told. The world's frame
// ticks it: add it as a system, and every frame's end is a heartbeat.
class AnrWatchdog final : public rl::WorldSystem {
public:
    using Clock = std::chrono::steady_clock;

    explicit AnrWatchdog(std::chrono::milliseconds threshold = std::chrono::milliseconds(5000));
    ~AnrWatchdog() override;
    AnrWatchdog(const AnrWatchdog&) = delete;
    AnrWatchdog& operator=(const AnrWatchdog&) = delete;

    // Starts the watching thread (again a no-op while it runs); the stall clock starts now.
    void start();
    void stop();
    bool running() const;

    void heartbeat();
    void endFrame(rl::World&) override { heartbeat(); }
    // In the background the loop still turns, only without the frame's work: not a stall.
    void backgroundFrame(rl::World&, double) override { heartbeat(); }

    std::chrono::milliseconds threshold() const { return threshold_; }
    std::vector<StallReport> reports() const;
    // Waits (up to `limit`) until at least `count` reports have been made; true when they have.
    bool waitForReports(std::size_t count, std::chrono::milliseconds limit) const;

private:
    void watch();

    const std::chrono::milliseconds threshold_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Clock::time_point lastBeat_;
    bool stalled_ = false; // the current stall has been reported
    bool stopping_ = false;
    std::vector<StallReport> reports_;
    std::thread thread_;
};

} // namespace backends

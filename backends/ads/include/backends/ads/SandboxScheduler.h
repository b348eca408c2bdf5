#pragma once

#include "rl/World.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace backends {

class AnswerWorker;

// The clock and the threads of the sandbox ads network.
//
// Answers are due at a point of the world's real (unscaled) time, counted on also while the application
// is in the background. Each frame (and each background frame) the scheduler, on the main thread,
// releases the answers that are due, in order of due time and then of asking, and hands them to a real
// worker thread, as a phone's SDK answers on threads of its own. The worker either raises the answer
// itself (ad events not asked for on the main thread) or posts it to the world's main-thread queue, so it
// runs during the next frame. The main thread waits until the worker has gone through the batch, so a
// headless run gives the same timeline every time while the hand-over between threads is real.
class SandboxScheduler final : public rl::WorldSystem {
public:
    enum class Delivery {
        MainThread, // posted to the main-thread queue by the worker
        AdEvents,   // as the ad events option says when released: main-thread queue, or on the worker
    };

    explicit SandboxScheduler(rl::World& world);
    ~SandboxScheduler() override;
    SandboxScheduler(const SandboxScheduler&) = delete;
    SandboxScheduler& operator=(const SandboxScheduler&) = delete;

    rl::World& world() { return world_; }
    // Real seconds since the world started, including background time not yet in the world's time.
    double now() const;

    // An answer handed to the worker thread once delaySeconds have passed.
    void answer(double delaySeconds, Delivery delivery, std::function<void()> job);
    // Sandbox work of its own (closing a full-screen ad), run on the main thread once due.
    void onMainThread(double delaySeconds, std::function<void()> job);

    void setAdEventsOnMainThread(bool onMainThread) { adEventsOnMainThread_ = onMainThread; }
    bool adEventsOnMainThread() const { return adEventsOnMainThread_; }
    std::size_t pending() const { return queue_.size(); }

    void beginFrame(rl::World& world) override;
    void backgroundFrame(rl::World& world, double realSeconds) override;

private:
    struct Item {
        double due = 0;
        std::uint64_t seq = 0;
        bool onMain = false;
        Delivery delivery = Delivery::MainThread;
        std::function<void()> job;
    };
    void schedule(double delaySeconds, bool onMain, Delivery delivery, std::function<void()> job);
    void release();

    rl::World& world_;
    std::unique_ptr<AnswerWorker> worker_;
    std::vector<Item> queue_;
    std::uint64_t nextSeq_ = 1;
    double background_ = 0; // background seconds the world's unscaled time does not hold yet
    bool adEventsOnMainThread_ = false;
    bool releasing_ = false;
};

} // namespace backends

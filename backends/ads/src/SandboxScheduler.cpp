/*
 * Keeps delayed work in a queue and releases what is due once per frame, in the foreground or the
 * background. Main-thread jobs run right here, while answers are handed in batches to the worker,
 * marked for posting to the main thread or not.
 */
#include "backends/ads/SandboxScheduler.h"

#include "AnswerWorker.h"

#include <algorithm>
#include <utility>

namespace backends {

SandboxScheduler::SandboxScheduler(rl::World& world)
    : world_(world), worker_(std::make_unique<AnswerWorker>(world.mainThread())) {
    world_.addSystem(this);
}

SandboxScheduler::~SandboxScheduler() {
    // The world is used here, so it must outlive the scheduler.
    world_.removeSystem(this);
}

double SandboxScheduler::now() const {
    // With unscaled time at 10 and 3 seconds spent in the background, this gives 13.
    return world_.time().unscaledTime + background_;
}

void SandboxScheduler::answer(double delaySeconds, Delivery delivery, std::function<void()> job) {
    schedule(delaySeconds, false, delivery, std::move(job));
}

void SandboxScheduler::onMainThread(double delaySeconds, std::function<void()> job) {
    schedule(delaySeconds, true, Delivery::MainThread, std::move(job));
}

void SandboxScheduler::schedule(double delaySeconds, bool onMain, Delivery delivery,
                                std::function<void()> job) {
    // A negative delay counts as zero, so nothing is queued as due in the past.
    const double delay = delaySeconds > 0 ? delaySeconds : 0;
    queue_.push_back(Item{now() + delay, nextSeq_++, onMain, delivery, std::move(job)});
}

void SandboxScheduler::beginFrame(rl::World&) {
    background_ = 0; // the world's unscaled time now holds the time spent in the background
    release();
}

void SandboxScheduler::backgroundFrame(rl::World&, double realSeconds) {
    background_ += realSeconds;
    release();
}

void SandboxScheduler::release() {
    // A job run below may lead back here; the outer loop goes on and picks up whatever is due.
    if (releasing_) {
        return;
    }
    releasing_ = true;
    const double t = now();
    std::vector<AnswerWorker::Answer> batch;
    for (;;) {
        // Earliest due first, then the order of asking; work released here may add more that is due.
        auto next = std::min_element(queue_.begin(), queue_.end(), [](const Item& a, const Item& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (next == queue_.end() || next->due > t) {
            break;
        }
        // Moved out and erased before it runs, because the job may add to queue_ and invalidate
        // the iterator.
        Item item = std::move(*next);
        queue_.erase(next);
        if (item.onMain) {
            worker_->deliver(std::move(batch)); // keep the order of what was released before
            batch.clear();
            item.job();
            continue;
        }
        // Ad events follow the setting; MainThread answers are posted there regardless of it.
        const bool post = item.delivery == Delivery::MainThread || adEventsOnMainThread_;
        batch.push_back(AnswerWorker::Answer{std::move(item.job), post});
    }
    worker_->deliver(std::move(batch));
    releasing_ = false;
}

} // namespace backends

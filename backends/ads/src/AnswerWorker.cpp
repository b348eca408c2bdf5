/*
 * Runs batches of answers on a second thread while the caller of deliver waits. One mutex guards
 * the batch and two flags: busy_ hands a batch over and reports it done, stop_ ends the loop.
 */
#include "AnswerWorker.h"

#include "rl/Log.h"

#include <exception>
#include <string>
#include <utility>

namespace backends {

AnswerWorker::AnswerWorker(rl::MainThreadQueue& mainThread)
    : mainThread_(mainThread), thread_([this] { loop(); }) {}

// Setting stop_ under the mutex keeps the loop from missing the wake-up between its check and its
// wait.
AnswerWorker::~AnswerWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void AnswerWorker::deliver(std::vector<Answer> batch) {
    if (batch.empty()) {
        return;
    }
    std::unique_lock lock(mutex_);
    batch_ = std::move(batch);
    busy_ = true;
    wake_.notify_all();
    // Waiting releases the mutex, which the worker needs to take the batch.
    done_.wait(lock, [this] { return !busy_; });
}

void AnswerWorker::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || busy_; });
        if (stop_) {
            return;
        }
        std::vector<Answer> batch = std::move(batch_);
        batch_.clear();
        // Jobs run without the mutex; busy_ stays true, so deliver keeps waiting until the last
        // one is through.
        lock.unlock();
        for (Answer& a : batch) {
            if (a.post) {
                mainThread_.post(std::move(a.job));
                continue;
            }
            // A listener's fault must not take the network's thread down with it.
            try {
                a.job();
            } catch (const std::exception& e) {
                rl::logError(std::string("ads: an ad event listener threw: ") + e.what());
            } catch (...) {
                rl::logError("ads: an ad event listener threw");
            }
        }
        lock.lock();
        busy_ = false;
        done_.notify_all();
    }
}

} // namespace backends

#pragma once

#include "rl/MainThreadQueue.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace backends {

// The sandbox network's own thread. The main thread hands it a batch of answers and waits until the
// batch is through; each answer is either run on the worker or posted to the main-thread queue.
class AnswerWorker {
public:
    struct Answer {
        std::function<void()> job;
        bool post = true; // to the main-thread queue; false: run here
    };

    explicit AnswerWorker(rl::MainThreadQueue& mainThread);
    ~AnswerWorker();
    AnswerWorker(const AnswerWorker&) = delete;
    AnswerWorker& operator=(const AnswerWorker&) = delete;

    // Blocks until every answer of the batch has been run or posted, in order.
    void deliver(std::vector<Answer> batch);
    std::thread::id threadId() const { return thread_.get_id(); }

private:
    void loop();

    rl::MainThreadQueue& mainThread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<Answer> batch_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace backends

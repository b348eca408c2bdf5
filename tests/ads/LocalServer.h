#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>

namespace adstest {

// An HTTP server on a free port of 127.0.0.1, serving on a thread of its own for as long as the test
// holds it. "/config" answers `status` with `body`; when slow, it holds its answer until the server
// stops (or at most a few seconds), so that a client with a short read timeout gives up first. With
// a delay it answers after that long, a server that is slow but within the time-outs.
class LocalServer {
public:
    // With `workers` set, the server answers with that many threads (0: the library's default). One
    // worker takes the requests of clients with several in flight in turn; tests that run under
    // ThreadSanitizer use it, as the system's server code is not built for it and its own worker
    // threads' hand-over of a connection looks like a race there.
    explicit LocalServer(std::size_t workers = 0) {
        if (workers > 0) {
            server_.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
        }
        server_.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            ++hits_;
            if (slow_) {
                stopped_.wait_for(lock, std::chrono::seconds(5), [this] { return stopping_; });
            } else if (delay_.count() > 0) {
                stopped_.wait_for(lock, delay_, [this] { return stopping_; });
            }
            res.status = status_;
            res.set_content(body_, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LocalServer() { stop(); }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    void answer(int status, std::string body, bool slow = false) {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
        slow_ = slow;
    }
    void delayAnswers(std::chrono::milliseconds delay) {
        std::lock_guard lock(mutex_);
        delay_ = delay;
    }
    int hits() const {
        std::lock_guard lock(mutex_);
        return hits_;
    }
    // After this, the port refuses connections.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    std::string url(const std::string& path = "/config") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    bool slow_ = false;
    std::chrono::milliseconds delay_{0};
    int status_ = 200;
    std::string body_ = "{}";
    int hits_ = 0;
};

} // namespace adstest

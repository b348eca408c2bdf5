/*
 * Serves HTTP on a thread of its own while the scenario's thread steers the replies. The handler
 * and the steering methods share the mode, status, hit count and generation under one mutex, and a
 * slow reply sleeps on the condition variable until the generation moves on. Starting binds the
 * port before the listening thread begins; stopping releases held replies first, then stops the
 * server, joins the thread and destroys the server object.
 */
#include "scenario/ProbeServer.h"

#include <chrono>
#include <httplib.h>

namespace app {

ProbeServer::ProbeServer() = default;

ProbeServer::~ProbeServer() {
    stopServer();
}

bool ProbeServer::up(std::string& error) {
    if (running()) {
        return true;
    }
    // Clears what an ended listen loop left behind: assigning to thread_ while it is still
    // joinable would terminate the program.
    stopServer();
    server_ = std::make_unique<httplib::Server>();
    server_->Get(".*", [this](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mutex_);
        ++hits_;
        if (mode_ == Mode::Slow) {
            const std::uint64_t at = generation_;
            changed_.wait_for(lock, std::chrono::seconds(60), [this, at] { return generation_ != at; });
        }
        // Read after the wait, so a held reply carries the status in force when it is released,
        // not when it arrived.
        res.status = status_;
        res.set_content("ok", "text/plain");
    });
    if (port_ == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            port_ = 0;
            error = "the probe server can't open a port on 127.0.0.1";
            server_.reset();
            return false;
        }
    } else if (!server_->bind_to_port("127.0.0.1", port_)) {
        error = "the probe server can't open port " + std::to_string(port_) + " of 127.0.0.1 again";
        server_.reset();
        return false;
    }
    httplib::Server* server = server_.get();
    thread_ = std::thread([server] { server->listen_after_bind(); });
    while (!server_->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void ProbeServer::down() {
    stopServer();
}

bool ProbeServer::running() const {
    return server_ && server_->is_running();
}

void ProbeServer::answer(int status) {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Answer;
    status_ = status;
    ++generation_;
    changed_.notify_all();
}

void ProbeServer::slow() {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Slow;
    status_ = 200;
    ++generation_;
    changed_.notify_all();
}

int ProbeServer::hits() const {
    std::lock_guard lock(mutex_);
    return hits_;
}

std::string ProbeServer::url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/probe";
}

void ProbeServer::stopServer() {
    {
        // Held answers let go, so that the server's threads can end.
        std::lock_guard lock(mutex_);
        ++generation_;
    }
    changed_.notify_all();
    if (server_) {
        server_->stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    server_.reset();
}

} // namespace app

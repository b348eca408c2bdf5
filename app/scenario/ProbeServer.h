#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace app {

// A web server on 127.0.0.1 for a scenario's reachability probes to ask, on a port the system picks.
// It answers every GET as its mode says; going down closes the port (connections are refused) and
// coming back up opens the same port again.
class ProbeServer {
public:
    enum class Mode { Answer, Slow };

    ProbeServer();
    ~ProbeServer();
    ProbeServer(const ProbeServer&) = delete;
    ProbeServer& operator=(const ProbeServer&) = delete;

    // Opens the port (the same one as before, after a down); false with `error` set when it can't.
    bool up(std::string& error);
    void down();
    bool running() const;
    // Answers with this status from now on.
    void answer(int status);
    // Holds every answer until the mode changes or the server goes down (at most a minute), so that
    // a probe's time-out runs out first.
    void slow();

    int hits() const;
    std::string url() const;

private:
    void stopServer();

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Mode mode_ = Mode::Answer;
    int status_ = 200;
    int hits_ = 0;
    std::uint64_t generation_ = 0; // bumped by every change, so that held answers let go
};

} // namespace app

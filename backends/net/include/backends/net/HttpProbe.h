#pragma once

#include "game/platform/ReachabilityProbe.h"
#include "rl/World.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace backends {

struct HttpProbeOptions {
    // Where probes go: "http://" or "https://" addresses. The second one defaults to the main one.
    std::string url;
    std::string secondUrl;
    // The connection's time-out, and each read's: a server slower than this counts as unreachable.
    std::chrono::milliseconds timeout{5000};

    // How a probe's end reaches the main thread.
    enum class Delivery {
        // In the first frame after the answer came (the desktop, on the real clock).
        AsAnswered,
        // In the first frame after the one the probe was sent in, that frame waiting for the answer
        // (at most as long as the time-outs allow): headless runs on the virtual clock see every probe
        // end on the same frame, whatever the server took.
        NextFrame,
    };
    Delivery delivery = Delivery::AsAnswered;
};

// Reachability probes as real GET requests, through the same HTTP client as the remote
// configuration: each probe runs on a worker thread of its own, bounded by the time-out, and its end
// is handed over on the main thread in the world's beginFrame. A probe whose worker is still busy
// well past the time-outs ends as failed there and its late answer is dropped. Destroy it before its
// world; destroying it waits for the probes under way.
class HttpProbe final : public game::ReachabilityProbe, public rl::WorldSystem {
public:
    HttpProbe(rl::World& world, HttpProbeOptions options);
    ~HttpProbe() override;
    HttpProbe(const HttpProbe&) = delete;
    HttpProbe& operator=(const HttpProbe&) = delete;

    // Addresses and time-out for the probes sent from now on.
    void setAddresses(std::string url, std::string secondUrl = {});
    void setTimeout(std::chrono::milliseconds timeout);
    // The address a probe to `which` goes to; empty when none is set.
    std::string address(game::ProbeAddress which) const;
    const HttpProbeOptions& options() const { return options_; }

    // Without an address the probe fails at once (on the next frame).
    std::shared_ptr<game::ProbeRequest> SendProbe(game::ProbeAddress which) override;
    // Probes sent so far, and those not answered yet.
    int sent() const { return sent_; }
    std::size_t inFlight() const;

    void beginFrame(rl::World& world) override;

private:
    struct Worker;
    void handOver(Worker& worker, bool wait);

    rl::World& world_;
    HttpProbeOptions options_;
    std::vector<std::unique_ptr<Worker>> workers_;
    int sent_ = 0;
};

} // namespace backends

#pragma once

#include "backends/ads/SandboxScheduler.h"
#include "game/platform/ReachabilityProbe.h"

#include <memory>

namespace backends {

// The sandbox network's answer to reachability probes, so that the game stays playable on a machine
// without internet: a probe succeeds when `online` is set at the moment its answer is due, after
// `latency` real seconds, through the scheduler's worker thread like every sandbox answer.
class SandboxReachability final : public game::ReachabilityProbe {
public:
    explicit SandboxReachability(SandboxScheduler& scheduler);
    ~SandboxReachability() override;
    SandboxReachability(const SandboxReachability&) = delete;
    SandboxReachability& operator=(const SandboxReachability&) = delete;

    // The network setting, read on the main thread when an answer is due.
    void setOnline(bool online) { state_->online = online; }
    bool online() const { return state_->online; }
    double latency = 0.1;

    std::shared_ptr<game::ProbeRequest> SendProbe(game::ProbeAddress address) override;
    int sent() const { return sent_; }

private:
    struct State {
        bool online = true;
    };
    SandboxScheduler& scheduler_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    int sent_ = 0;
};

} // namespace backends

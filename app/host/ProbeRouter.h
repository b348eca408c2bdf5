#pragma once

#include "backends/ads/SandboxReachability.h"
#include "backends/net/HttpProbe.h"
#include "game/platform/ReachabilityProbe.h"

namespace app {

// Where the game's reachability probes go: to the configured address as real GET requests, or, with
// no address set (the default, so that the game plays on a machine without internet), to the
// sandbox network.
class ProbeRouter final : public game::ReachabilityProbe {
public:
    ProbeRouter(backends::HttpProbe& http, backends::SandboxReachability& sandbox)
        : http_(http), sandbox_(sandbox) {}

    std::shared_ptr<game::ProbeRequest> SendProbe(game::ProbeAddress address) override {
        if (!http_.address(address).empty()) {
            return http_.SendProbe(address);
        }
        return sandbox_.SendProbe(address);
    }

private:
    backends::HttpProbe& http_;
    backends::SandboxReachability& sandbox_;
};

} // namespace app

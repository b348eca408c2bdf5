/*
 * Starts reachability checks and decides when a waiting routine may stop waiting for one.
 */
#include "ads/Probes.h"

#include "rl/Facilities.h"
#include "rl/World.h"

namespace game {

std::shared_ptr<ProbeRequest> sendProbe(rl::World& world, ProbeAddress address) {
    if (ReachabilityProbe* probes = world.service<ReachabilityProbe>()) {
        // A null request from the service falls through to the engine's answer below.
        if (auto request = probes->SendProbe(address)) {
            return request;
        }
    }
    auto request = std::make_shared<ProbeRequest>("engine reachability");
    if (world.facilities().application.internetReachable()) {
        request->complete(true, 200, {});
    } else {
        request->complete(false, 0, "the device reports no network");
    }
    return request;
}

bool probeSettled(const rl::World& world, const ProbeRequest& probe, double sentAt) {
    // sentAt must come from unscaledTime too: a probe sent at 100.0 counts as settled from 120.0.
    return probe.isDone() || world.time().unscaledTime - sentAt >= kProbeGiveUpSeconds;
}

} // namespace game

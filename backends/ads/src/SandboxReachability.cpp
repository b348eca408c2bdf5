/*
 * Answers network probes without a network: SendProbe() returns a pending request at once, and the
 * scheduler completes it after the set latency.
 */
#include "backends/ads/SandboxReachability.h"

namespace backends {

SandboxReachability::SandboxReachability(SandboxScheduler& scheduler) : scheduler_(scheduler) {}

SandboxReachability::~SandboxReachability() = default;

std::shared_ptr<game::ProbeRequest> SandboxReachability::SendProbe(game::ProbeAddress address) {
    ++sent_;
    auto request = std::make_shared<game::ProbeRequest>(
        address == game::ProbeAddress::Main ? "sandbox:network" : "sandbox:network (second address)");
    std::weak_ptr<State> state = state_;
    scheduler_.answer(latency, SandboxScheduler::Delivery::MainThread, [state, request] {
        // Looked up when the answer is due, so going offline during a probe makes it fail; so does
        // the destruction of this object.
        const auto live = state.lock();
        if (live && live->online) {
            request->complete(true, 200, {});
        } else {
            request->complete(false, 0, "the sandbox network is offline");
        }
    });
    return request;
}

} // namespace backends

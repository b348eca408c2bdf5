#pragma once

#include "game/platform/ReachabilityProbe.h"

#include <memory>

namespace rl {
class World;
}

namespace game {

// How long a reachability check waits for its probe before it counts the probe as failed (real
// seconds). The platform's probes end within their own time-outs; this keeps the checks going even if
// a probe never ends.
inline constexpr double kProbeGiveUpSeconds = 20.0;

// Sends a reachability probe through the world's probe service. Without one, the answer is what the
// engine's reachability reports, given at once.
std::shared_ptr<ProbeRequest> sendProbe(rl::World& world, ProbeAddress address);

// Whether a probe sent at `sentAt` (the world's real time) has an answer or has been waited for long
// enough; for routines that wait on one.
bool probeSettled(const rl::World& world, const ProbeRequest& probe, double sentAt);

} // namespace game

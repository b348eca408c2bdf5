#include "services/PreemptANRs.h"

#include "game/platform/HostBridge.h"
#include "rl/GameObject.h"
#include "rl/World.h"

namespace game {

namespace {
constexpr const char* kSupervisor = "ANRSupervisor";
}

// The game relies on no result of the watchdog's calls: a missing watchdog only leaves a log line.
void PreemptANRs::Start() {
    world().dontDestroyOnLoad(gameObject());
    callHostStatic(world(), kSupervisor, "create");
    callHostStatic(world(), kSupervisor, "start");
}

void PreemptANRs::OnTestButtonClicked() {
    callHostStatic(world(), kSupervisor, "start");
    callHostStatic(world(), kSupervisor, "generateANROnMainThreadTEST");
}

void PreemptANRs::describe(rl::ClassBuilder<PreemptANRs>& c) {
    c.op("OnTestButtonClicked", &PreemptANRs::OnTestButtonClicked);
}

} // namespace game

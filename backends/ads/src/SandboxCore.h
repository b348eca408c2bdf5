#pragma once

#include "backends/ads/SandboxBehaviour.h"
#include "backends/ads/SandboxScheduler.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backends {

class SandboxBannerView;

// What the network and its ads share. Ads keep it weakly: an ad that outlives the network stays quiet.
// Touched on the main thread only.
struct SandboxCore {
    SandboxCore(rl::World& w, SandboxScheduler& s) : world(w), scheduler(s) {}

    rl::World& world;
    SandboxScheduler& scheduler;
    std::map<game::AdFormat, AdBehaviour> formats;
    std::map<std::string, AdBehaviour> units;
    std::vector<ShownAd> shown;
    // Every banner view made, in order, with its unit id (kept after the view itself is gone).
    struct MadeBanner {
        std::string adUnitId;
        std::weak_ptr<SandboxBannerView> view;
    };
    std::vector<MadeBanner> banners;
    bool fullScreenUp = false;
    // A player in front of a window: a full-screen ad stays up until they close it, instead of closing
    // itself when its viewer is done.
    bool interactive = false;
    struct UpAd {
        game::AdFormat format = game::AdFormat::Interstitial;
        std::string adUnitId;
        AdBehaviour behaviour;
        double since = 0; // the scheduler's clock: real seconds in a window, the virtual clock headless
        std::function<void(bool earns)> close; // closes it, with the reward earned or not
        std::function<void()> click;
        bool clicked = false;
    };
    std::optional<UpAd> up; // the full-screen ad up
    bool started = false;
    std::uint64_t nextResponse = 1;

    AdBehaviour behaviourFor(game::AdFormat format, const std::string& adUnitId) const;
    // Draws whether a load fills (always one draw, so outcomes of later loads don't depend on errors).
    std::optional<game::AdError> drawLoadOutcome(const AdBehaviour& behaviour);
    game::ResponseInfo nextResponseInfo(game::AdFormat format);
};

} // namespace backends

#pragma once

#include "backends/ads/SandboxBehaviour.h"
#include "backends/ads/SandboxScheduler.h"
#include "game/platform/AdsSdk.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backends {

struct SandboxCore;

// An ad network in the process that serves test ads of every format. Its answers are set per format and
// per ad unit (AdBehaviour); whether a load fills is drawn from the world's random source on the main
// thread, at the load call. Answers and events come through the scheduler's worker thread (see
// SandboxScheduler). A full-screen ad sends the application to the background while it is up and
// brings it back when it closes, as on a phone; headless, the ads shown are listed in shown().
class SandboxAdNetwork final : public game::AdsSdk {
public:
    SandboxAdNetwork(rl::World& world, SandboxScheduler& scheduler);
    ~SandboxAdNetwork() override;
    SandboxAdNetwork(const SandboxAdNetwork&) = delete;
    SandboxAdNetwork& operator=(const SandboxAdNetwork&) = delete;

    void setBehaviour(game::AdFormat format, AdBehaviour behaviour);
    // Overrides the format's behaviour for one ad unit.
    void setUnitBehaviour(const std::string& adUnitId, AdBehaviour behaviour);
    AdBehaviour behaviourFor(game::AdFormat format, const std::string& adUnitId) const;
    AdBehaviour formatBehaviour(game::AdFormat format) const; // without any unit's override
    double startLatency = 1.0;                                // from initialize to its completion

    const std::vector<ShownAd>& shown() const;
    bool fullScreenAdUp() const;
    std::vector<BannerState> banners() const; // the views still held by the game, in the order made
    // The last view made with this unit id; none when none was made or the game let go of it.
    std::optional<BannerState> lastBanner(const std::string& adUnitId) const;
    // How many views were made with this unit id, gone ones included.
    int bannersMade(const std::string& adUnitId) const;
    bool started() const;

    // A player at a window: full-screen ads stay up until the player closes them (off headless, where
    // each closes itself when its viewer is done).
    void setInteractive(bool interactive);
    // The full-screen ad up, as its card shows it.
    struct FullScreenView {
        game::AdFormat format = game::AdFormat::Interstitial;
        std::string adUnitId;
        double seconds = 0;       // seconds it has been up, on the sandbox's clock of real time
        double length = 0;        // its length: a rewarded ad watched this long earns its reward
        double closableAfter = 0; // when its close button comes
        bool clicked = false;
    };
    std::optional<FullScreenView> fullScreenView() const;
    // The player closes the ad (once its close button has come; false before, or with none up): the
    // same events as a viewer closing it, a rewarded ad earning its reward when watched to its length.
    bool closeFullScreenAd();
    // The player taps the ad: its click event, once.
    bool clickFullScreenAd();

    // game::AdsSdk
    void initialize(std::function<void(const game::InitializationStatus&)> onComplete) override;
    void setRaiseAdEventsOnMainThread(bool onMainThread) override;
    void executeInUpdate(std::function<void()> action) override;
    std::shared_ptr<game::BannerView> createBannerView(const std::string& adUnitId, game::AdSize size,
                                                       game::AdPosition position) override;
    void loadInterstitialAd(const std::string& adUnitId, const game::AdRequest& request,
                            game::LoadAnswer<game::InterstitialAd> answer) override;
    void loadRewardedAd(const std::string& adUnitId, const game::AdRequest& request,
                        game::LoadAnswer<game::RewardedAd> answer) override;
    void loadAppOpenAd(const std::string& adUnitId, const game::AdRequest& request,
                       game::LoadAnswer<game::AppOpenAd> answer) override;

private:
    std::shared_ptr<SandboxCore> core_;
};

} // namespace backends

/*
 * Answers the game's ad calls from settings held in a core that the network shares with the ads
 * and banner views it makes. A full-screen load settles its outcome during the call and leaves
 * only the answer to the scheduler. Banner views are handed straight to the caller and remembered
 * through weak references. The calls for a player at a window work on the core's record of the ad
 * that is up, and do nothing when there is none.
 */
#include "backends/ads/SandboxAdNetwork.h"

#include "SandboxAds.h"
#include "SandboxCore.h"

#include <algorithm>
#include <utility>

namespace backends {

using Delivery = SandboxScheduler::Delivery;

namespace {

const char* formatName(game::AdFormat format) {
    switch (format) {
    case game::AdFormat::Banner:
        return "banner";
    case game::AdFormat::Interstitial:
        return "interstitial";
    case game::AdFormat::Rewarded:
        return "rewarded";
    case game::AdFormat::AppOpen:
        return "app-open";
    }
    return "ad";
}

// One load of a full-screen format: the outcome is drawn now, the answer comes after the latency.
template <class Ad, class Impl>
void loadFullScreen(const std::shared_ptr<SandboxCore>& core, game::AdFormat format,
                    const std::string& adUnitId, game::LoadAnswer<Ad> answer) {
    // The settings are copied here, so changing them while the load is pending alters neither its
    // latency nor its outcome.
    const AdBehaviour behaviour = core->behaviourFor(format, adUnitId);
    std::optional<game::AdError> error = core->drawLoadOutcome(behaviour);
    std::shared_ptr<Ad> ad;
    // The ad is made before the answer is due, and a failed load uses up no response number.
    if (!error) {
        ad = std::make_shared<Impl>(core, format, adUnitId, behaviour, core->nextResponseInfo(format));
    }
    // The closure holds the ad until the answer runs. The listener gets either an ad and no error,
    // or a null ad and the error.
    core->scheduler.answer(behaviour.loadLatency, Delivery::AdEvents,
                           [answer = std::move(answer), ad, error] {
                               if (answer) {
                                   answer(ad, error);
                               }
                           });
}

} // namespace

// A unit's override replaces the format's behaviour whole, not field by field; fields left unset
// in it take the struct's defaults, not the format's values.
AdBehaviour SandboxCore::behaviourFor(game::AdFormat format, const std::string& adUnitId) const {
    if (const auto unit = units.find(adUnitId); unit != units.end()) {
        return unit->second;
    }
    if (const auto f = formats.find(format); f != formats.end()) {
        return f->second;
    }
    return AdBehaviour{};
}

std::optional<game::AdError> SandboxCore::drawLoadOutcome(const AdBehaviour& behaviour) {
    // Drawn even when a load error is set, so each load takes one number and switching errors on
    // or off doesn't shift the random sequence for the rest of the world.
    const float draw = world.random().value();
    if (!behaviour.loadError.empty()) {
        return game::AdError{behaviour.loadErrorCode, behaviour.loadError};
    }
    // With a fill rate of 0.25, a draw of 0.2 fills and 0.25 doesn't. The negated comparison also
    // makes a NaN rate give no fill.
    if (!(draw < behaviour.fillRate)) {
        return game::AdError{sandbox_errors::kNoFill, "No fill."};
    }
    return std::nullopt;
}

// One counter serves all formats, so sandbox-rewarded-7 may be followed by sandbox-interstitial-8.
game::ResponseInfo SandboxCore::nextResponseInfo(game::AdFormat format) {
    return game::ResponseInfo{
        std::string("sandbox-") + formatName(format) + "-" + std::to_string(nextResponse++), "Sandbox"};
}

SandboxAdNetwork::SandboxAdNetwork(rl::World& world, SandboxScheduler& scheduler)
    : core_(std::make_shared<SandboxCore>(world, scheduler)) {}

SandboxAdNetwork::~SandboxAdNetwork() = default;

void SandboxAdNetwork::setBehaviour(game::AdFormat format, AdBehaviour behaviour) {
    core_->formats[format] = std::move(behaviour);
}

void SandboxAdNetwork::setUnitBehaviour(const std::string& adUnitId, AdBehaviour behaviour) {
    core_->units[adUnitId] = std::move(behaviour);
}

AdBehaviour SandboxAdNetwork::behaviourFor(game::AdFormat format, const std::string& adUnitId) const {
    return core_->behaviourFor(format, adUnitId);
}

AdBehaviour SandboxAdNetwork::formatBehaviour(game::AdFormat format) const {
    const auto f = core_->formats.find(format);
    return f == core_->formats.end() ? AdBehaviour{} : f->second;
}

const std::vector<ShownAd>& SandboxAdNetwork::shown() const {
    return core_->shown;
}

bool SandboxAdNetwork::fullScreenAdUp() const {
    return core_->fullScreenUp;
}

bool SandboxAdNetwork::started() const {
    return core_->started;
}

std::vector<BannerState> SandboxAdNetwork::banners() const {
    std::vector<BannerState> out;
    for (const auto& made : core_->banners) {
        // Locking holds the view while its state is read; views the game has let go of are
        // skipped.
        if (auto banner = made.view.lock()) {
            out.push_back(banner->state());
        }
    }
    return out;
}

std::optional<BannerState> SandboxAdNetwork::lastBanner(const std::string& adUnitId) const {
    for (auto it = core_->banners.rbegin(); it != core_->banners.rend(); ++it) {
        if (it->adUnitId == adUnitId) {
            // The search ends at the newest view with this id even if it is gone, rather than
            // falling back to an older one still held.
            const auto banner = it->view.lock();
            return banner ? std::optional<BannerState>(banner->state()) : std::nullopt;
        }
    }
    return std::nullopt;
}

int SandboxAdNetwork::bannersMade(const std::string& adUnitId) const {
    return static_cast<int>(
        std::count_if(core_->banners.begin(), core_->banners.end(),
                      [&](const SandboxCore::MadeBanner& m) { return m.adUnitId == adUnitId; }));
}

void SandboxAdNetwork::initialize(std::function<void(const game::InitializationStatus&)> onComplete) {
    // A pending start doesn't keep the core alive; if the core goes first, onComplete is never
    // called.
    std::weak_ptr<SandboxCore> weak = core_;
    core_->scheduler.onMainThread(startLatency, [weak, onComplete = std::move(onComplete)] {
        auto core = weak.lock();
        if (!core) {
            return;
        }
        // Set on the main thread before the completion is queued, so a listener already finds
        // started() true, whichever thread it runs on.
        core->started = true;
        if (onComplete) {
            core->scheduler.answer(0, Delivery::AdEvents,
                                   [onComplete] { onComplete(game::InitializationStatus{true}); });
        }
    });
}

void SandboxAdNetwork::setRaiseAdEventsOnMainThread(bool onMainThread) {
    core_->scheduler.setAdEventsOnMainThread(onMainThread);
}

// Goes straight to the main-thread queue, past the scheduler and its delays.
void SandboxAdNetwork::executeInUpdate(std::function<void()> action) {
    core_->world.mainThread().post(std::move(action));
}

std::shared_ptr<game::BannerView> SandboxAdNetwork::createBannerView(const std::string& adUnitId,
                                                                     game::AdSize size,
                                                                     game::AdPosition position) {
    auto view = std::make_shared<SandboxBannerView>(core_, adUnitId, size, position);
    // The list doesn't own the view: it lasts as long as the caller keeps the returned pointer.
    core_->banners.push_back({adUnitId, view});
    return view;
}

void SandboxAdNetwork::loadInterstitialAd(const std::string& adUnitId, const game::AdRequest&,
                                          game::LoadAnswer<game::InterstitialAd> answer) {
    loadFullScreen<game::InterstitialAd, SandboxInterstitialAd>(core_, game::AdFormat::Interstitial, adUnitId,
                                                                std::move(answer));
}

void SandboxAdNetwork::loadRewardedAd(const std::string& adUnitId, const game::AdRequest&,
                                      game::LoadAnswer<game::RewardedAd> answer) {
    loadFullScreen<game::RewardedAd, SandboxRewardedAd>(core_, game::AdFormat::Rewarded, adUnitId,
                                                        std::move(answer));
}

void SandboxAdNetwork::loadAppOpenAd(const std::string& adUnitId, const game::AdRequest&,
                                     game::LoadAnswer<game::AppOpenAd> answer) {
    loadFullScreen<game::AppOpenAd, SandboxAppOpenAd>(core_, game::AdFormat::AppOpen, adUnitId,
                                                      std::move(answer));
}

void SandboxAdNetwork::setInteractive(bool interactive) {
    core_->interactive = interactive;
}

std::optional<SandboxAdNetwork::FullScreenView> SandboxAdNetwork::fullScreenView() const {
    const auto& up = core_->up;
    if (!up) {
        return std::nullopt;
    }
    FullScreenView v;
    v.format = up->format;
    v.adUnitId = up->adUnitId;
    // The scheduler's clock also counts background time, which matters because a full-screen ad
    // puts the application there.
    v.seconds = core_->scheduler.now() - up->since;
    v.length = up->behaviour.displaySeconds;
    // The close button never comes later than the ad's own length: with an early close of 1
    // second, an ad of 0.5 seconds can be closed at 0.5.
    v.closableAfter = std::min(up->behaviour.earlyCloseSeconds, up->behaviour.displaySeconds);
    v.clicked = up->clicked;
    return v;
}

// With the default times, a rewarded ad refuses to close at 0.8 seconds, closes without a reward
// at 3 and earns it from 5 on. Other formats close the same way but never earn.
bool SandboxAdNetwork::closeFullScreenAd() {
    const auto view = fullScreenView();
    if (!view || view->seconds < view->closableAfter) {
        return false;
    }
    const bool earns = view->format == game::AdFormat::Rewarded && view->seconds >= view->length;
    auto close = core_->up->close; // closing resets what it lives in
    close(earns);
    return true;
}

bool SandboxAdNetwork::clickFullScreenAd() {
    if (!core_->up || core_->up->clicked) {
        return false;
    }
    // Marked before the event is raised, so a second tap made while it is being handled is
    // refused.
    core_->up->clicked = true;
    core_->up->click();
    return true;
}

} // namespace backends

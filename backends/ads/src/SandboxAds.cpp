/*
 * Plays the part of an ad network for banners and full-screen ads: each load, show and close
 * becomes work in the core's scheduler, which later raises the events the game listens to. Changes
 * of state run on the main thread, while events go out as separate AdEvents answers that may run
 * on another thread. Queued work holds its ad weakly and looks at destroyed_ when it runs, so an
 * ad that is gone or destroyed raises nothing more. A full-screen ad claims the core's
 * fullScreenUp flag in present() and gives it back in its close function.
 */
#include "SandboxAds.h"

#include <algorithm>
#include <utility>

namespace backends {

using Delivery = SandboxScheduler::Delivery;

// ---- banners

SandboxBannerView::SandboxBannerView(std::weak_ptr<SandboxCore> core, std::string adUnitId, game::AdSize size,
                                     game::AdPosition position)
    : core_(std::move(core)), adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}

void SandboxBannerView::loadAd(const game::AdRequest&) {
    auto core = core_.lock();
    if (!core || destroyed_) {
        return;
    }
    const AdBehaviour behaviour = core->behaviourFor(game::AdFormat::Banner, adUnitId_);
    // The outcome is drawn when the load is asked for, not when its answer is due, so the sequence
    // of fills and failures follows the order of the calls whatever their latencies.
    std::optional<game::AdError> error = core->drawLoadOutcome(behaviour);
    std::weak_ptr<SandboxBannerView> weak = weak_from_this();
    if (error) {
        // A failed load touches no other state: an ad loaded earlier stays loaded, with its
        // response.
        core->scheduler.answer(behaviour.loadLatency, Delivery::AdEvents, [weak, e = *error] {
            if (auto self = weak.lock(); self && !self->destroyed_) {
                self->onBannerAdLoadFailed.raise(e);
            }
        });
        return;
    }
    // The view holds its ad once the answer is due (on the main thread), then the event goes out.
    game::ResponseInfo response = core->nextResponseInfo(game::AdFormat::Banner);
    core->scheduler.onMainThread(behaviour.loadLatency, [weak, response, behaviour] {
        auto self = weak.lock();
        auto c = self ? self->core_.lock() : nullptr;
        if (!self || !c || self->destroyed_) {
            return;
        }
        self->response_ = response;
        self->valueMicros_ = behaviour.valueMicros;
        self->loaded_ = true;
        self->impressionSent_ = false;
        // Queued before show() below queues its own events. Both are due at the same moment, so
        // the order of asking puts the loaded event ahead of the impression.
        c->scheduler.answer(0, Delivery::AdEvents, [weak] {
            if (auto s = weak.lock(); s && !s->destroyed_) {
                s->onBannerAdLoaded.raise();
            }
        });
        // A hidden view keeps its new ad without an impression; a later show() sends it.
        if (!self->hidden_) {
            self->show();
        }
    });
}

void SandboxBannerView::show() {
    // Cleared before the checks, so a show() that comes before the ad has loaded still counts: the
    // load then finds the view not hidden and shows it.
    hidden_ = false;
    auto core = core_.lock();
    if (!core || destroyed_ || !loaded_ || impressionSent_) {
        return;
    }
    // The first time a loaded ad is on screen counts as its impression.
    impressionSent_ = true;
    std::weak_ptr<SandboxBannerView> weak = weak_from_this();
    // Copied now, on the caller's side, so a reload before the event goes out can't change the
    // value reported for this ad.
    const game::AdValue value{valueMicros_, "USD", 1};
    core->scheduler.answer(0, Delivery::AdEvents, [weak, value] {
        if (auto s = weak.lock(); s && !s->destroyed_) {
            s->onAdImpressionRecorded.raise();
            s->onAdPaid.raise(value);
        }
    });
}

void SandboxBannerView::hide() {
    // impressionSent_ stays as it is, so hiding and showing the same ad again sends no second
    // impression.
    hidden_ = true;
}

void SandboxBannerView::destroy() {
    // Queued work is not taken out of the scheduler; it finds this flag set when it runs and does
    // nothing.
    destroyed_ = true;
}

std::optional<game::ResponseInfo> SandboxBannerView::responseInfo() const {
    return response_;
}

BannerState SandboxBannerView::state() const {
    // Read once, so the visible and destroyed fields of one snapshot can't contradict each other.
    const bool destroyed = destroyed_;
    return BannerState{adUnitId_, size_, position_, loaded_, loaded_ && !hidden_ && !destroyed, destroyed};
}

// ---- full-screen ads

template <class Base>
SandboxFullScreenAd<Base>::SandboxFullScreenAd(std::weak_ptr<SandboxCore> core, game::AdFormat format,
                                               std::string adUnitId, AdBehaviour behaviour,
                                               game::ResponseInfo response)
    : core_(std::move(core)), format_(format), adUnitId_(std::move(adUnitId)),
      behaviour_(std::move(behaviour)), response_(std::move(response)) {}

template <class Base>
void SandboxFullScreenAd<Base>::present(std::shared_ptr<SandboxFullScreenAd> self,
                                        std::function<void(const game::Reward&)> onReward) {
    auto core = core_.lock();
    if (!core || destroyed_) {
        return;
    }
    std::weak_ptr<SandboxFullScreenAd> weak = self;
    // Captures by reference because it is called only within present(); the job it queues holds
    // its own copies.
    auto failWith = [&](int code, std::string message) {
        core->scheduler.answer(0, Delivery::AdEvents, [weak, e = game::AdError{code, std::move(message)}] {
            if (auto s = weak.lock(); s && !s->destroyed_) {
                s->onAdFullScreenContentFailed.raise(e);
            }
        });
    };
    // Checked before fullScreenUp, so showing an ad again while it is itself on screen reports
    // that it was already shown.
    if (used_) {
        failWith(sandbox_errors::kAlreadyShown, "The ad has already been shown.");
        return;
    }
    // This refusal comes before used_ is set, so the ad can still be shown once the other one has
    // closed.
    if (core->fullScreenUp) {
        failWith(sandbox_errors::kAnotherAdShowing, "Another full-screen ad is being shown.");
        return;
    }
    // Set before the configured error is looked at, so a show that fails that way uses up the ad
    // too.
    used_ = true;
    if (!behaviour_.showError.empty()) {
        failWith(behaviour_.showErrorCode, behaviour_.showError);
        return;
    }

    core->fullScreenUp = true;
    core->shown.push_back(ShownAd{format_, adUnitId_, core->world.time().frameCount, false, false});
    // An index, not a reference, because a later push_back may move the vector's elements.
    const std::size_t index = core->shown.size() - 1;
    // With a player at the window, clicks come from the click function in core->up instead.
    const bool clicks = behaviour_.clickThrough && !core->interactive;
    const game::AdValue value{behaviour_.valueMicros, "USD", 1};
    core->scheduler.answer(0, Delivery::AdEvents, [weak, clicks, value] {
        if (auto s = weak.lock(); s && !s->destroyed_) {
            s->onAdFullScreenContentOpened.raise();
            s->onAdImpressionRecorded.raise();
            s->onAdPaid.raise(value);
            if (clicks) {
                s->onAdClicked.raise();
            }
        }
    });
    // As on a phone, the game is sent to the background once the ad's screen has come up: in the next
    // frame, after the code that showed the ad has finished.
    std::weak_ptr<SandboxCore> pausing = core_;
    core->scheduler.onMainThread(0, [pausing] {
        // If the ad has closed before this runs, pausing now would leave the game paused with no
        // close left to resume it.
        if (auto c = pausing.lock(); c && c->fullScreenUp) {
            c->world.setApplicationPaused(true);
        }
    });

    const bool rewarded = format_ == game::AdFormat::Rewarded;
    const bool earns = rewarded && behaviour_.watchToEnd;
    // A rewarded ad left early never stays longer than its full length: with earlyCloseSeconds 5
    // and displaySeconds 30 it stays 5, with displaySeconds 3 it stays 3.
    const double stay = !rewarded || behaviour_.watchToEnd
                            ? behaviour_.displaySeconds
                            : std::min(behaviour_.earlyCloseSeconds, behaviour_.displaySeconds);
    std::weak_ptr<SandboxCore> weakCore = core_;
    auto close = [weak, weakCore, index, onReward = std::move(onReward)](bool earned) {
        auto c = weakCore.lock();
        // The closed mark lets a second call do nothing, so the reward and the closed event go out
        // at most once for each showing.
        if (!c || index >= c->shown.size() || c->shown[index].closed) {
            return;
        }
        c->up.reset();
        // Queued ahead of the closed event, so the reward is released first. It doesn't depend on
        // the ad object, so a reward earned is reported even if the ad has been let go.
        if (earned && onReward) {
            // The reward is reported on the network's thread unless events go to the main thread.
            c->scheduler.answer(0, Delivery::AdEvents, [onReward] { onReward(game::Reward{"coins", 1}); });
        }
        c->shown[index].rewardEarned = earned;
        c->shown[index].closed = true;
        // Cleared before the closed event is queued, so a handler of that event can show the next
        // ad.
        c->fullScreenUp = false;
        c->world.setApplicationPaused(false);
        c->scheduler.answer(0, Delivery::AdEvents, [weak] {
            if (auto s = weak.lock(); s && !s->destroyed_) {
                s->onAdFullScreenContentClosed.raise();
            }
        });
    };
    // What is up, for the window to draw as a card; the player may close it (once its close button
    // has come) and tap it. Without a player at a window it closes itself when its viewer is done.
    auto click = [weak] {
        if (auto s = weak.lock(); s && !s->destroyed_) {
            s->onAdClicked.raise();
        }
    };
    // The close function is copied here, as the timer below takes the original. The click function
    // holds a plain pointer because it is stored in the core itself; a shared one would make the
    // core keep itself alive.
    core->up = SandboxCore::UpAd{
        format_,    adUnitId_,
        behaviour_, core->scheduler.now(),
        close,      [c = core.get(), click] { c->scheduler.answer(0, Delivery::AdEvents, click); }};
    if (core->interactive) {
        return;
    }
    core->scheduler.onMainThread(stay, [close = std::move(close), earns] { close(earns); });
}

// The template's members are defined in this source, so each base in use needs its instantiation
// here, or linking fails.
template class SandboxFullScreenAd<game::InterstitialAd>;
template class SandboxFullScreenAd<game::AppOpenAd>;
template class SandboxFullScreenAd<game::RewardedAd>;

} // namespace backends

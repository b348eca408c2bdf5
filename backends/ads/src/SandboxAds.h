/*
 * Declares the banner view and the full-screen ads that take their behaviour from the shared core.
 * The full-screen formats share one template that holds the state and the whole showing in
 * present(); each final class adds its own shared_from_this and passes itself in. An ad works
 * once: present() marks it used and nothing clears that.
 */
#pragma once

#include "SandboxCore.h"
#include "game/platform/AdsSdk.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace backends {

// Must be owned by a shared_ptr: loadAd() and show() queue their work with weak_from_this(), which
// is empty otherwise, and the work would be dropped.
class SandboxBannerView final : public game::BannerView,
                                public std::enable_shared_from_this<SandboxBannerView> {
public:
    SandboxBannerView(std::weak_ptr<SandboxCore> core, std::string adUnitId, game::AdSize size,
                      game::AdPosition position);

    void loadAd(const game::AdRequest& request) override;
    void show() override;
    void hide() override;
    void destroy() override;
    std::optional<game::ResponseInfo> responseInfo() const override;

    BannerState state() const;

private:
    std::weak_ptr<SandboxCore> core_;
    std::string adUnitId_;
    game::AdSize size_;
    game::AdPosition position_;
    // Empty until a load succeeds, then replaced by each later success.
    std::optional<game::ResponseInfo> response_;
    long long valueMicros_ = 0;
    bool loaded_ = false;
    bool hidden_ = false; // a new view shows itself once it has an ad, as on a phone
    // One impression for each loaded ad; a successful load clears it.
    bool impressionSent_ = false;
    // Atomic because events check it on the thread they are delivered on, which need not be the
    // one that calls destroy().
    std::atomic<bool> destroyed_{false};
};

// The three full-screen formats differ only in how they are shown.
template <class Base> class SandboxFullScreenAd : public Base {
public:
    SandboxFullScreenAd(std::weak_ptr<SandboxCore> core, game::AdFormat format, std::string adUnitId,
                        AdBehaviour behaviour, game::ResponseInfo response);

    // Speaks for this ad alone: present() can still refuse while another full-screen ad is up.
    bool canShowAd() const override { return !used_ && !destroyed_; }
    void destroy() override { destroyed_ = true; }
    std::optional<game::ResponseInfo> responseInfo() const override { return response_; }

protected:
    // Takes self as a parameter because the template has no shared_from_this of its own.
    void present(std::shared_ptr<SandboxFullScreenAd> self,
                 std::function<void(const game::Reward&)> onReward);

private:
    std::weak_ptr<SandboxCore> core_;
    game::AdFormat format_;
    std::string adUnitId_;
    // The ad's own copy, so later changes to the core's settings leave an ad already made as it
    // was.
    AdBehaviour behaviour_;
    game::ResponseInfo response_;
    bool used_ = false;
    std::atomic<bool> destroyed_{false};
};

class SandboxInterstitialAd final : public SandboxFullScreenAd<game::InterstitialAd>,
                                    public std::enable_shared_from_this<SandboxInterstitialAd> {
public:
    using SandboxFullScreenAd::SandboxFullScreenAd;
    // There is no reward to report, so the callback is empty, which the close function tests for.
    void show() override { present(shared_from_this(), {}); }
};

class SandboxAppOpenAd final : public SandboxFullScreenAd<game::AppOpenAd>,
                               public std::enable_shared_from_this<SandboxAppOpenAd> {
public:
    using SandboxFullScreenAd::SandboxFullScreenAd;
    void show() override { present(shared_from_this(), {}); }
};

class SandboxRewardedAd final : public SandboxFullScreenAd<game::RewardedAd>,
                                public std::enable_shared_from_this<SandboxRewardedAd> {
public:
    using SandboxFullScreenAd::SandboxFullScreenAd;
    void show(std::function<void(const game::Reward&)> onReward) override {
        present(shared_from_this(), std::move(onReward));
    }
};

} // namespace backends

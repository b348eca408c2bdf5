#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game {

// The mobile ads SDK as the game sees it. Calls are made on the main thread. The SDK answers loads and
// raises ad events on threads of its own unless raising them on the main thread has been asked for;
// the start completion may come on any thread, which is why the game hands its follow-up to
// executeInUpdate.

// One event of an ad: any number of listeners, called in the order they were added.
template <class... Args> class SdkEvent {
public:
    void add(std::function<void(Args...)> listener) { listeners_.push_back(std::move(listener)); }
    void clear() { listeners_.clear(); }
    bool empty() const { return listeners_.empty(); }
    void raise(const Args&... args) const {
        const auto copy = listeners_; // a listener may add or clear listeners
        for (const auto& l : copy) {
            l(args...);
        }
    }

private:
    std::vector<std::function<void(Args...)>> listeners_;
};

// What goes with a load. Without the user's consent the game asks for ads that are not personalised.
struct AdRequest {
    std::vector<std::string> keywords;
    bool nonPersonalizedAds = false;
};

struct AdError {
    int code = 0;
    std::string message;
};

// Which ad source answered, for logs.
struct ResponseInfo {
    std::string responseId;
    std::string adSourceName;
};

// A response as log lines show it: "<id> from <source>"; "none" without one.
inline std::string responseText(const std::optional<ResponseInfo>& info) {
    if (!info) {
        return "none";
    }
    return info->responseId + " from " + info->adSourceName;
}

// Revenue of one paid event.
struct AdValue {
    long long valueMicros = 0;
    std::string currencyCode;
    int precision = 0;
};

// What a rewarded ad pays; the game does not use the amount.
struct Reward {
    std::string type;
    double amount = 0;
};

struct AdSize {
    enum class Kind { AnchoredAdaptive, MediumRectangle, Banner };
    Kind kind = Kind::AnchoredAdaptive;
    int width = 0;
    int height = 0;

    // Full width of the screen in the current orientation, the height the network picks.
    static AdSize anchoredAdaptive(int screenWidth) { return {Kind::AnchoredAdaptive, screenWidth, 50}; }
    static AdSize mediumRectangle() { return {Kind::MediumRectangle, 300, 250}; }
    // The standard banner, 320 x 50.
    static AdSize banner() { return {Kind::Banner, 320, 50}; }
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };

struct InitializationStatus {
    bool ready = false;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // The view goes for good: no events after this.
    virtual void destroy() = 0;
    // Empty until a load has succeeded.
    virtual std::optional<ResponseInfo> responseInfo() const = 0;

    SdkEvent<> onBannerAdLoaded;
    SdkEvent<AdError> onBannerAdLoadFailed;
    SdkEvent<AdValue> onAdPaid;
    SdkEvent<> onAdImpressionRecorded;
    SdkEvent<> onAdClicked;
};

// An ad that covers the screen. It can be shown once; after that canShowAd is false and a show fails.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual bool canShowAd() const = 0;
    virtual void destroy() = 0;
    virtual std::optional<ResponseInfo> responseInfo() const = 0;

    SdkEvent<> onAdFullScreenContentOpened;
    SdkEvent<> onAdFullScreenContentClosed;
    SdkEvent<AdError> onAdFullScreenContentFailed;
    SdkEvent<AdValue> onAdPaid;
    SdkEvent<> onAdImpressionRecorded;
    SdkEvent<> onAdClicked;
};

class InterstitialAd : public FullScreenAd {
public:
    virtual void show() = 0;
};

class AppOpenAd : public FullScreenAd {
public:
    virtual void show() = 0;
};

class RewardedAd : public FullScreenAd {
public:
    // onReward runs when the viewer has earned the reward (watched to the end), before the close.
    virtual void show(std::function<void(const Reward&)> onReward) = 0;
};

// The answer of a load: an ad, or an error (no fill is an error too).
template <class Ad>
using LoadAnswer = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

class AdsSdk {
public:
    virtual ~AdsSdk() = default;

    virtual void initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
    // Raise load answers and ad events on the main thread (during the next frame) from now on.
    virtual void setRaiseAdEventsOnMainThread(bool onMainThread) = 0;
    // Runs action on the main thread during the next frame; callable from any thread.
    virtual void executeInUpdate(std::function<void()> action) = 0;

    virtual std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual void loadInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                    LoadAnswer<InterstitialAd> answer) = 0;
    virtual void loadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                                LoadAnswer<RewardedAd> answer) = 0;
    virtual void loadAppOpenAd(const std::string& adUnitId, const AdRequest& request,
                               LoadAnswer<AppOpenAd> answer) = 0;
};

} // namespace game

#pragma once

#include "ads/AdConfig.h"
#include "ads/AdPlacements.h"
#include "ads/MainThreadDispatcher.h"
#include "game/platform/AdsSdk.h"
#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"
#include "rl/tween/Tween.h"

#include <memory>
#include <string>
#include <vector>

namespace rl::ui {
class Image;
}

namespace game {

class ConsentController;
class ServicesInitialize;

// The one ads manager of the application. It lives in the first scene and outlives every scene
// change; game code asks for ads only through its live instance. It gathers consent, starts the ads
// SDK once the remote ad configuration has arrived, and owns every ad of the game: the two adaptive
// banners and the rectangle banner, the interstitial placements behind their cover, and the rewarded
// placements with their wait panels. Until the configuration has arrived no operation loads or
// shows anything, and callers that need a unit id skip their request while `configData` is none.
//
// Everything runs on the main thread. The SDK raises its ad events there (asked for at its start);
// its start completion, banner loads and rewarded closes come through its main-thread executor, and
// the reward and the follow-up of a closed interstitial through the scene's dispatch queue.
class AdsManager : public rl::Component {
public:
    // The first ads manager of the run; a later one (the first scene loaded again) does not replace it.
    static rl::LiveRef<AdsManager> Instance;

    // ManagingAttributes
    rl::Ref<ServicesInitialize> servicesInitialize;
    rl::Ref<ConsentController> _consentController;
    // GenericAttributes
    std::shared_ptr<const Root> configData; // none until the configuration has arrived
    bool appShowingAd = false;
    bool stopInter = false;
    // BannerAttributes
    std::string BannerAdID;
    std::string BannerAdIDGamePlay;
    AdPosition BannerAdPosition = AdPosition::Bottom;
    AdSize adaptiveSize;
    std::shared_ptr<BannerView> BannerViewHome;
    std::shared_ptr<BannerView> bannerViewGameplay;
    bool isBannerVisible = false;
    bool isBannerLoaded = false;
    bool isGamePlay = false;
    // RectBannerAttributes
    std::string RectBannerAdID;
    AdSize RectSize = AdSize::mediumRectangle();
    std::shared_ptr<BannerView> myRectBannerView;
    // InterstitialAttributes
    bool splashRequested = false;
    std::vector<InterstitialBase> myInterstitials;
    bool gamePaused = false;
    bool isPlayingInterstitial = false;
    std::shared_ptr<AppOpenAd> appOpenAd; // the loaded app-open ad; none until one loads
    // RewardedAttributes
    // How long a rewarded wait lasts, in game time, before the time-out panel offers a retry.
    static constexpr float kRewardedWaitSeconds = 10.0f;
    std::vector<RewardedBase> myRewardeds;
    rl::TweenHandle rewardedTimerTween;
    rl::RoutineHandle rewardedTimerRoutine;
    CollectRewardDelegate RewardCollectedFunction;
    RewardedPlacements currentRewardedplacement = RewardedPlacements::Rewarded_Level_Unlock;
    int currentRewardedplacementIndex = -1;
    // UiHandling
    rl::Ref<rl::GameObject> rewardedRequestPanel;
    rl::Ref<rl::GameObject> rewardedRequestTimeoutPanel;
    rl::Ref<rl::GameObject> interstitialScreen;
    rl::Ref<rl::GameObject> welcomePanel;
    rl::Ref<rl::GameObject> welcomeBackAd;
    // RemoteAttributes
    bool configDataFetched = false;
    bool requestingRewarded = false;
    rl::Ref<rl::GameObject> ResoponseWaitPopUp;
    rl::Ref<rl::GameObject> RetryPanel;
    bool noInternet = false;
    float currentTimescale = 1.0f;

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

    // Banners
    void RequestBannerAd();
    void ShowBannerAd();
    void HideBannerAd();
    void RequestRectBannerAd(AdPosition pos);
    void ShowRectBannerAd();
    void HideRectBannerAd();
    // The banner restore after a full-screen ad, for whatever panel is open.
    void afteradcheck();
    void QualityChange(int quality_no);

    // Interstitials
    void RequestInterstitialAd(InterstitialPlacements placement, const std::string& adId, bool showAtload);
    void ShowInterstitialAd(InterstitialPlacements placement);
    void RequestSplash();
    void CloseInterPanel();

    // Rewarded ads
    void RequestRewarded(CollectRewardDelegate function, RewardedPlacements placement);
    void RequestRewardedAgain();
    void CancelRequest();
    void CollectReward();
    void ShowRetryBar();

    // Welcome back
    void WelcomeBack();
    void LoadAppOpenAd();
    void ShowAppOpenAd();
    // An app-open ad is held and can still be shown.
    bool IsAdAvailable() const;
    // Reachability: raise the no-network state (panel up, game frozen), and the panel's retry.
    void PingToCheck();
    void CheckInternetAgain();
    int probesSent = 0; // reachability probes of the loop and of the retries, for tests and scenarios

    // The configuration has arrived: store it and start the SDK.
    void UpdateRemote(std::shared_ptr<const Root> _configData);

    // The unit id of an interstitial placement from the configuration; empty while there is none.
    std::string interstitialUnitId(InterstitialPlacements placement) const;
    // The placement's record of the configuration; null while there is none.
    const AdUnit* interstitialRecord(InterstitialPlacements placement) const;
    const AdUnit* rewardedRecord(RewardedPlacements placement) const;

    static void describe(rl::ClassBuilder<AdsManager>& c);

    // The last operations the manager was asked from outside, in order, for tests and scenario runs
    // (what the manager calls of itself meanwhile is not listed).
    std::vector<std::string> requests;
    static constexpr std::size_t kRequestHistory = 256;

private:
    // Notes an operation in `requests` unless the manager is already inside one.
    class CallNote {
    public:
        CallNote(AdsManager& manager, std::string request);
        ~CallNote();
        CallNote(const CallNote&) = delete;
        CallNote& operator=(const CallNote&) = delete;

    private:
        AdsManager& manager_;
    };
    int callDepth_ = 0;
    AdsSdk* sdk() const;
    // A fresh request; not personalised unless consent allows ads.
    AdRequest adRequest() const;
    // Interstitials stop only when "removeads" reads exactly 1 (the banner callers test non-zero).
    bool removeAdsIsOne() const;
    DispatchTarget dispatcher();

    void InitAds();
    void InitializeAdsConsent();
    void InitializeAdsSdk();
    void HandleInitCompleteAction();
    void HandleBannerAdLoaded();

    // Interstitials
    int interstitialIndex(InterstitialPlacements placement) const;
    rl::Routine ShowInterstitialWithDelay(InterstitialPlacements placement,
                                          std::shared_ptr<InterstitialAd> ad);
    void RegisterInterstitialAdEventHandlers(InterstitialPlacements placement,
                                             const std::shared_ptr<InterstitialAd>& ad);
    void interstitialClosed(const std::shared_ptr<InterstitialAd>& ad);
    void interstitialFailedToShow(InterstitialPlacements placement, const std::shared_ptr<InterstitialAd>& ad,
                                  const AdError& error);
    rl::Routine ThreadingProblemInterstitialClosed();
    void fadeCoverAndClose();
    void setCoverOpacity(float alpha);
    rl::ui::Image* coverImage() const; // the cover's picture, whose opacity fades

    // Rewarded ads
    int rewardedIndex(RewardedPlacements placement) const;
    bool rewardedReady(int index) const;
    void requestRewardedSteps(RewardedPlacements placement, bool hideRectFirst);
    rl::Routine RequestingRewarded(RewardedPlacements placement, std::string unitId);
    rl::Routine SendRequest(RewardedPlacements placement, std::string unitId);
    void RequestRewardedInLoop(RewardedPlacements placement, const std::string& unitId);
    void ShowRewardedVideoAd(RewardedPlacements placement);
    void stopRewardedWait();
    void rewardedClosed(const std::shared_ptr<RewardedAd>& ad);
    void rewardedFailedToShow(RewardedPlacements placement, const std::shared_ptr<RewardedAd>& ad,
                              const AdError& error);

    // Reachability
    rl::Routine VerifyingInternet();
    rl::Routine CheckInternet();
    void networkBack();

    // App-open ads
    void registerAppOpenHandlers(const std::shared_ptr<AppOpenAd>& ad);

    rl::Routine EnableInterstitialAds();
    rl::Routine RequestWelcomeBackAd();

    rl::TweenHandle coverFade_;
    // Rectangle views of earlier menu visits: no longer the manager's to show or hide, but left to
    // the SDK as they were (hidden).
    std::vector<std::shared_ptr<BannerView>> earlierRectViews_;
};

// The live ads manager, or null.
AdsManager* ads();

} // namespace game

#pragma once

#include "ads/AdConfig.h"
#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

enum class InterstitialPlacements {
    Interstitial_Level_Completed = 0,
    Interstitial_Home_Drive_Button = 1,
    Interstitial_Select_Level_or_Environment = 2,
    Interstitial_Splash = 3,
    Interstitial_Pause = 4,
    InterstitialWelcomBackResume = 5,
};

enum class RewardedPlacements {
    Rewarded_Level_Unlock = 0,
    Rewarded_Get_Coins_500 = 1,
};

// The reward callback: no arguments, no result.
using CollectRewardDelegate = std::function<void()>;

// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// The one ads manager of the application. Game code asks for ads only through it, on its live
// instance; until the remote ad configuration has arrived no operation loads or shows anything, and
// callers that need a unit id skip their request while `configData` is none.
class AdsManager : public rl::Component {
public:
    // The first ads manager of the run; a later one (the first scene loaded again) does not replace it.
    static rl::LiveRef<AdsManager> Instance;

    bool isGamePlay = false;
    std::shared_ptr<const Root> configData; // none until the configuration has arrived
    bool configDataFetched = false;

    void Awake() override;

    void RequestBannerAd();
    void ShowBannerAd();
    void HideBannerAd();
    void RequestRectBannerAd(AdPosition pos);
    void ShowRectBannerAd();
    void HideRectBannerAd();
    void RequestInterstitialAd(InterstitialPlacements placement, const std::string& adId, bool showAtload);
    void ShowInterstitialAd(InterstitialPlacements placement);
    void RequestRewarded(CollectRewardDelegate function, RewardedPlacements placement);
    void RequestSplash();
    void RequestRewardedAgain();
    void CancelRequest();
    void LoadAppOpenAd();
    void ShowAppOpenAd();
    void WelcomeBack();
    bool IsAdAvailable() const { return false; }
    void CheckInternetAgain();
    void UpdateRemote(std::shared_ptr<const Root> _configData);
    void QualityChange(int quality_no);
    void afteradcheck();

    // The unit id of an interstitial placement from the configuration; empty while there is none.
    std::string interstitialUnitId(InterstitialPlacements placement) const;

    static void describe(rl::ClassBuilder<AdsManager>& c);

    // The last requests the manager was asked, in order, for tests and scenario runs.
    std::vector<std::string> requests;
    static constexpr std::size_t kRequestHistory = 256;

private:
    void note(std::string request);
};

// The live ads manager, or null.
AdsManager* ads();

} // namespace game

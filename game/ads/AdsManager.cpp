#include "ads/AdsManager.h"

#include "rl/GameObject.h"
#include "rl/World.h"

namespace game {

rl::LiveRef<AdsManager> AdsManager::Instance;

AdsManager* ads() {
    return AdsManager::Instance.get();
}

void AdsManager::Awake() {
    if (!Instance) {
        Instance = this;
        world().dontDestroyOnLoad(gameObject());
    }
}

void AdsManager::note(std::string request) {
    if (requests.size() >= kRequestHistory) {
        requests.erase(requests.begin());
    }
    requests.push_back(std::move(request));
}

// Until a configuration has been handed over there is nothing to load or show: each operation only
// notes the request.
void AdsManager::RequestBannerAd() {
    note("RequestBannerAd");
}
void AdsManager::ShowBannerAd() {
    note("ShowBannerAd");
}
void AdsManager::HideBannerAd() {
    note("HideBannerAd");
}
void AdsManager::RequestRectBannerAd(AdPosition) {
    note("RequestRectBannerAd");
}
void AdsManager::ShowRectBannerAd() {
    note("ShowRectBannerAd");
}
void AdsManager::HideRectBannerAd() {
    note("HideRectBannerAd");
}

void AdsManager::RequestInterstitialAd(InterstitialPlacements placement, const std::string&, bool) {
    note("RequestInterstitialAd " + std::to_string(static_cast<int>(placement)));
}

void AdsManager::ShowInterstitialAd(InterstitialPlacements placement) {
    note("ShowInterstitialAd " + std::to_string(static_cast<int>(placement)));
}

void AdsManager::RequestRewarded(CollectRewardDelegate, RewardedPlacements placement) {
    // With no configuration no ad can be shown, so the callback never runs.
    note("RequestRewarded " + std::to_string(static_cast<int>(placement)));
}

void AdsManager::RequestSplash() {
    note("RequestSplash");
}
void AdsManager::RequestRewardedAgain() {
    note("RequestRewardedAgain");
}
void AdsManager::CancelRequest() {
    note("CancelRequest");
}
void AdsManager::LoadAppOpenAd() {
    note("LoadAppOpenAd");
}
void AdsManager::ShowAppOpenAd() {
    note("ShowAppOpenAd");
}
void AdsManager::WelcomeBack() {
    note("WelcomeBack");
}
void AdsManager::CheckInternetAgain() {
    note("CheckInternetAgain");
}

void AdsManager::UpdateRemote(std::shared_ptr<const Root> _configData) {
    configData = std::move(_configData);
    configDataFetched = configData != nullptr;
}

void AdsManager::QualityChange(int quality_no) {
    note("QualityChange " + std::to_string(quality_no));
}
void AdsManager::afteradcheck() {
    note("afteradcheck");
}

std::string AdsManager::interstitialUnitId(InterstitialPlacements placement) const {
    if (!configData) {
        return {};
    }
    const InterstitialAds& i = configData->monetization.admob.ads.Interstitial_Ads;
    switch (placement) {
    case InterstitialPlacements::Interstitial_Level_Completed:
        return i.Interstitial_Level_Complete.ad_unit_id;
    case InterstitialPlacements::Interstitial_Home_Drive_Button:
        return i.Interstitial_Home_Drive_Button.ad_unit_id;
    case InterstitialPlacements::Interstitial_Select_Level_or_Environment:
        return i.Interstitial_Select_Level_or_Environment.ad_unit_id;
    case InterstitialPlacements::Interstitial_Splash:
        return i.Interstitial_Splash.ad_unit_id;
    case InterstitialPlacements::Interstitial_Pause:
        return i.Interstitial_Pause.ad_unit_id;
    case InterstitialPlacements::InterstitialWelcomBackResume:
        return i.Interstitial_Welcom_Back_Resume.ad_unit_id;
    }
    return {};
}

void AdsManager::describe(rl::ClassBuilder<AdsManager>& c) {
    c.field("isGamePlay", &AdsManager::isGamePlay)
        .field("configDataFetched", &AdsManager::configDataFetched)
        .op("ShowBannerAd", &AdsManager::ShowBannerAd)
        .op("HideBannerAd", &AdsManager::HideBannerAd)
        .op("ShowRectBannerAd", &AdsManager::ShowRectBannerAd)
        .op("HideRectBannerAd", &AdsManager::HideRectBannerAd)
        .op("RequestSplash", &AdsManager::RequestSplash)
        .op("RequestRewardedAgain", &AdsManager::RequestRewardedAgain)
        .op("CancelRequest", &AdsManager::CancelRequest)
        .op("LoadAppOpenAd", &AdsManager::LoadAppOpenAd)
        .op("ShowAppOpenAd", &AdsManager::ShowAppOpenAd)
        .op("WelcomeBack", &AdsManager::WelcomeBack)
        .op("CheckInternetAgain", &AdsManager::CheckInternetAgain)
        .op("QualityChange", &AdsManager::QualityChange)
        .op("afteradcheck", &AdsManager::afteradcheck);
}

} // namespace game

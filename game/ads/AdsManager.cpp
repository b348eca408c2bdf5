/*
 * Brings the ads manager to life and runs its banners. Awake claims the shared instance, and Start
 * begins the reachability loop and the consent request. UpdateRemote then stores the configuration
 * and starts the SDK, whose completion requests the splash ad and the banners if consent allows.
 * Banner views are created hidden, and ShowBannerAd picks one by isGamePlay. After a full-screen
 * ad, afteradcheck decides from the open panels and the cover which banners return.
 */
#include "ads/AdsManager.h"

#include "ads/ConsentController.h"
#include "driving/Gameplay.h"
#include "game/platform/SettingsStore.h"
#include "game/platform/VehicleSettings.h"
#include "menus/MenuManager.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "services/ServicesInitialize.h"
#include "state/SavedKeys.h"

namespace game {

rl::LiveRef<AdsManager> AdsManager::Instance;

AdsManager* ads() {
    return AdsManager::Instance.get();
}

// Only the manager that claims the instance is kept across scene changes; a later one still sets
// its own sizes but stays unreferenced by ads().
void AdsManager::Awake() {
    if (!Instance) {
        Instance = this;
        world().dontDestroyOnLoad(gameObject());
    }
    // RequestBannerAd creates its views with this size, so it has to be set before the first
    // request.
    adaptiveSize = AdSize::anchoredAdaptive(world().facilities().screen.width);
    RectSize = AdSize::mediumRectangle();
}

// Consent is asked for here without waiting for the configuration, and once more from InitAds when
// that arrives.
void AdsManager::Start() {
    StartCoroutine(VerifyingInternet());
    InitializeAdsConsent();
}

// Only the outermost call is recorded. ShowBannerAd raises the depth from 0 to 1 and is noted; the
// HideBannerAd it calls finds depth 1 and is not. With 256 entries held, the oldest is dropped
// before the new one is added.
AdsManager::CallNote::CallNote(AdsManager& manager, std::string request) : manager_(manager) {
    if (manager_.callDepth_++ == 0) {
        if (manager_.requests.size() >= kRequestHistory) {
            manager_.requests.erase(manager_.requests.begin());
        }
        manager_.requests.push_back(std::move(request));
    }
}

// Running in the destructor brings the depth back down on early returns too; otherwise later calls
// would go unrecorded.
AdsManager::CallNote::~CallNote() {
    --manager_.callDepth_;
}

AdsSdk* AdsManager::sdk() const {
    return world().service<AdsSdk>();
}

// A missing consent controller is treated like refused consent, so the request is then
// non-personalised.
AdRequest AdsManager::adRequest() const {
    AdRequest request;
    const ConsentController* consent = _consentController.get();
    request.nonPersonalizedAds = !consent || !consent->CanRequestAds();
    return request;
}

// Without a settings store this answers false, so ads are not held back.
bool AdsManager::removeAdsIsOne() const {
    SettingsStore* store = world().service<SettingsStore>();
    return store && store->GetInt(keys::removeads) == 1;
}

DispatchTarget AdsManager::dispatcher() {
    if (MainThreadDispatcher* d = MainThreadDispatcher::instance.get()) {
        return d->target();
    }
    // Without a dispatch queue in the scene the routines run on the manager itself.
    return DispatchTarget(world().mainThread(), rl::Ref<rl::Component>(this));
}

// ---- Configuration and start-up ----

void AdsManager::UpdateRemote(std::shared_ptr<const Root> _configData) {
    // The flag has to be taken before the move, which leaves the parameter null. A null
    // configuration clears the stored one and starts nothing.
    configDataFetched = _configData != nullptr;
    configData = std::move(_configData);
    if (configData) {
        InitAds();
    }
}

void AdsManager::InitAds() {
    InitializeAdsConsent();
    InitializeAdsSdk();
}

void AdsManager::InitializeAdsConsent() {
    ConsentController* consent = _consentController.get();
    if (!consent) {
        return;
    }
    consent->GatherConsent([](const std::optional<std::string>& error) {
        if (!error) {
            rl::logInfo("Consent information updated.");
        }
    });
}

void AdsManager::InitializeAdsSdk() {
    AdsSdk* s = sdk();
    if (!s) {
        rl::logWarning("No ads SDK: ads stay off");
        return;
    }
    rl::Ref<AdsManager> self(this);
    // The completion may come on a thread of the SDK: it touches nothing but the executor.
    s->initialize([self, s](const InitializationStatus&) {
        // The reference is resolved only when the executor runs this, so a manager that has gone
        // by then is skipped.
        s->executeInUpdate([self] {
            if (AdsManager* me = self.get()) {
                me->HandleInitCompleteAction();
            }
        });
    });
    s->setRaiseAdEventsOnMainThread(true);
}

// Without a consent controller, or with consent refused, neither the splash ad nor the banners are
// requested here, but the welcome-back object is activated all the same.
void AdsManager::HandleInitCompleteAction() {
    const ConsentController* consent = _consentController.get();
    if (consent && consent->CanRequestAds()) {
        RequestSplash();
        RequestBannerAd();
    }
    rl::setActive(welcomeBackAd, true);
}

// ---- Banners ----

void AdsManager::RequestBannerAd() {
    const CallNote call(*this, "RequestBannerAd");
    AdsSdk* s = sdk();
    if (!configData || isBannerLoaded || !s) {
        return;
    }
    const BannerAds& b = configData->monetization.admob.ads.Banner_Ads;
    BannerAdID = b.Banner_Adaptive_Home.ad_unit_id;
    BannerAdIDGamePlay = b.Banner_Adaptive_GamePlay.ad_unit_id;
    rl::Ref<AdsManager> self(this);
    // Capturing by reference works because make is used only within this call. The load handler
    // inside outlives it and therefore holds its own reference to the manager.
    auto make = [&](std::shared_ptr<BannerView>& view, const std::string& unit, bool enabled) {
        if (view || !enabled) {
            return;
        }
        view = s->createBannerView(unit, adaptiveSize, BannerAdPosition);
        // The handler is attached before loadAd so that a load that finishes quickly is not
        // missed.
        view->onBannerAdLoaded.add([self] {
            if (AdsManager* me = self.get()) {
                me->HandleBannerAdLoaded();
            }
        });
        view->loadAd(adRequest());
    };
    make(BannerViewHome, BannerAdID, b.Banner_Adaptive_Home.enabled);
    make(bannerViewGameplay, BannerAdIDGamePlay, b.Banner_Adaptive_GamePlay.enabled);
    // Both views stay hidden until ShowBannerAd chooses one.
    if (bannerViewGameplay) {
        bannerViewGameplay->hide();
    }
    if (BannerViewHome) {
        BannerViewHome->hide();
    }
}

// One flag serves both banners, so the first of the two to load sets it.
void AdsManager::HandleBannerAdLoaded() {
    AdsSdk* s = sdk();
    if (!s) {
        return;
    }
    rl::Ref<AdsManager> self(this);
    s->executeInUpdate([self] {
        if (AdsManager* me = self.get()) {
            me->isBannerLoaded = true;
        }
    });
}

// Hiding first keeps the two banners from showing together. If the home banner is up when
// isGamePlay turns true, the next call hides both views and then shows the gameplay one. With no
// view, or nothing loaded yet, it ends with both hidden.
void AdsManager::ShowBannerAd() {
    const CallNote call(*this, "ShowBannerAd");
    HideBannerAd();
    BannerView* view = isGamePlay ? bannerViewGameplay.get() : BannerViewHome.get();
    const char* message = isGamePlay ? "show Banner gameplay" : "show Banner home";
    if (view && isBannerLoaded) {
        isBannerVisible = true;
        view->show();
        rl::logInfo(message);
    }
}

void AdsManager::HideBannerAd() {
    const CallNote call(*this, "HideBannerAd");
    if (isBannerVisible) {
        if (BannerViewHome) {
            BannerViewHome->hide();
            rl::logInfo("Hide Banner home");
        }
        if (bannerViewGameplay) {
            bannerViewGameplay->hide();
            rl::logInfo("Hide Banner GamePlay");
        }
    }
    isBannerVisible = false;
}

// Each call creates a new view at the given position, even if one exists already.
void AdsManager::RequestRectBannerAd(AdPosition pos) {
    const CallNote call(*this, "RequestRectBannerAd");
    AdsSdk* s = sdk();
    if (!configData || !s) {
        return;
    }
    RectBannerAdID = configData->monetization.admob.ads.Banner_Ads.Banner_React_All.ad_unit_id;
    // An earlier view is dropped here but not destroyed: it stays where it was, hidden.
    if (myRectBannerView) {
        earlierRectViews_.push_back(std::move(myRectBannerView));
    }
    myRectBannerView = s->createBannerView(RectBannerAdID, RectSize, pos);
    myRectBannerView->loadAd(adRequest());
    // The view loads out of sight and appears only through ShowRectBannerAd.
    myRectBannerView->hide();
}

void AdsManager::ShowRectBannerAd() {
    const CallNote call(*this, "ShowRectBannerAd");
    if (myRectBannerView) {
        myRectBannerView->show();
    }
}

void AdsManager::HideRectBannerAd() {
    const CallNote call(*this, "HideRectBannerAd");
    if (myRectBannerView) {
        myRectBannerView->hide();
    }
}

// The menu is looked at first, and the level only when no menu is live. With the pause panel open
// and no cover, the rectangle and the adaptive banner both return. With a cover up, the rectangle
// is hidden and the adaptive banner is left as it is. With no listed panel open, only the adaptive
// banner is shown.
void AdsManager::afteradcheck() {
    const CallNote call(*this, "afteradcheck");
    const bool covered = rl::activeSelf(welcomePanel) || rl::activeSelf(interstitialScreen);
    if (const MenuManager* menu = MenuManager::instance.get()) {
        if (rl::activeSelf(menu->QuitPanel) || rl::activeSelf(menu->SettingsPanel)) {
            if (!covered) {
                ShowRectBannerAd();
            } else {
                HideRectBannerAd();
            }
        }
    } else if (const Gameplay* level = Gameplay::instance.get()) {
        rl::logInfo("1");
        if (rl::activeSelf(level->pausePanel) || rl::activeSelf(level->failPanel) ||
            rl::activeSelf(level->completePanel)) {
            rl::logInfo("2");
            if (!covered) {
                rl::logInfo("3");
                ShowRectBannerAd();
            } else {
                rl::logInfo("4");
                HideRectBannerAd();
            }
        }
    } else {
        // With neither a menu nor a level live, the banners are left untouched.
        return;
    }
    if (!covered) {
        ShowBannerAd();
    } else {
        HideRectBannerAd();
    }
}

// Level 6 takes effect only when the reported memory is at least 1800: at 1799 neither the quality
// nor the sensitivity changes. Level 2 sets only the sensitivity, and other numbers do nothing.
void AdsManager::QualityChange(int quality_no) {
    const CallNote call(*this, "QualityChange " + std::to_string(quality_no));
    if (quality_no == 6) {
        if (world().facilities().device.systemMemorySize() >= 1800) {
            world().facilities().quality.SetQualityLevel(6);
            VehicleSettings::instance().buttonSensitivity = 3.0f;
        }
    } else if (quality_no == 2) {
        VehicleSettings::instance().buttonSensitivity = 5.0f;
    }
}

// Field and operation names here are the strings scene data uses. For the two placement lists only
// each entry's myPlacement is exposed, so the entries exist beforehand while their ads are filled
// in at run time. The stored configuration and the banner views are not listed.
void AdsManager::describe(rl::ClassBuilder<AdsManager>& c) {
    c.field("servicesInitialize", &AdsManager::servicesInitialize)
        .field("_consentController", &AdsManager::_consentController)
        .field("appShowingAd", &AdsManager::appShowingAd)
        .field("stopInter", &AdsManager::stopInter)
        .field("BannerAdID", &AdsManager::BannerAdID)
        .field("BannerAdIDGamePlay", &AdsManager::BannerAdIDGamePlay)
        .enumField("BannerAdPosition", &AdsManager::BannerAdPosition,
                   {{"Top", 0},
                    {"Bottom", 1},
                    {"TopLeft", 2},
                    {"TopRight", 3},
                    {"BottomLeft", 4},
                    {"BottomRight", 5},
                    {"Center", 6}})
        .field("isBannerVisible", &AdsManager::isBannerVisible)
        .field("isBannerLoaded", &AdsManager::isBannerLoaded)
        .field("isGamePlay", &AdsManager::isGamePlay)
        .field("RectBannerAdID", &AdsManager::RectBannerAdID)
        .field("splashRequested", &AdsManager::splashRequested)
        .field("gamePaused", &AdsManager::gamePaused)
        .enumList("myInterstitials", &AdsManager::myInterstitials, &InterstitialBase::myPlacement,
                  interstitialPlacementMembers())
        .field("isPlayingInterstitial", &AdsManager::isPlayingInterstitial)
        .enumList("myRewardeds", &AdsManager::myRewardeds, &RewardedBase::myPlacement,
                  {{"Rewarded_Level_Unlock", 0}, {"Rewarded_Get_Coins_500", 1}})
        .field("currentRewardedplacementIndex", &AdsManager::currentRewardedplacementIndex)
        .field("rewardedRequestPanel", &AdsManager::rewardedRequestPanel)
        .field("rewardedRequestTimeoutPanel", &AdsManager::rewardedRequestTimeoutPanel)
        .field("interstitialScreen", &AdsManager::interstitialScreen)
        .field("welcomePanel", &AdsManager::welcomePanel)
        .field("welcomeBackAd", &AdsManager::welcomeBackAd)
        .field("configDataFetched", &AdsManager::configDataFetched)
        .field("requestingRewarded", &AdsManager::requestingRewarded)
        .field("ResoponseWaitPopUp", &AdsManager::ResoponseWaitPopUp)
        .field("RetryPanel", &AdsManager::RetryPanel)
        .field("noInternet", &AdsManager::noInternet)
        .field("currentTimescale", &AdsManager::currentTimescale)
        .field("probesSent", &AdsManager::probesSent)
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
        .op("PingToCheck", &AdsManager::PingToCheck)
        .op("QualityChange", &AdsManager::QualityChange)
        .op("afteradcheck", &AdsManager::afteradcheck);
}

} // namespace game

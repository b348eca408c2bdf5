// The ads manager around leaving the game and coming back: the welcome-back panel, the one-second
// block of full-screen ads after every return, and the app-open ad format.

#include "ads/AdsManager.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "services/ServicesInitialize.h"

namespace game {

void AdsManager::OnApplicationPause(bool paused) {
    if (paused) {
        // The manager's own full-screen ads send the game away too; those leaves bring no panel.
        if (!appShowingAd) {
            rl::setActive(welcomePanel, true);
            if (myRectBannerView) {
                myRectBannerView->hide();
            }
        }
        appShowingAd = false;
        return;
    }
    StartCoroutine(EnableInterstitialAds());
}

rl::Routine AdsManager::EnableInterstitialAds() {
    stopInter = true;
    co_await rl::WaitForSeconds(1.0);
    stopInter = false;
}

void AdsManager::WelcomeBack() {
    const CallNote call(*this, "WelcomeBack");
    stopInter = false;
    rl::setActive(welcomePanel, false);
    rl::setActive(welcomeBackAd, false);
    StartCoroutine(RequestWelcomeBackAd());
    afteradcheck();
}

rl::Routine AdsManager::RequestWelcomeBackAd() {
    co_await rl::WaitForSeconds(0.5);
    rl::setActive(welcomeBackAd, true);
}

bool AdsManager::IsAdAvailable() const {
    return appOpenAd && appOpenAd->canShowAd();
}

void AdsManager::LoadAppOpenAd() {
    const CallNote call(*this, "LoadAppOpenAd");
    if (!configData) {
        if (ServicesInitialize* services = servicesInitialize.get(); services && !services->initialized) {
            services->InitializeServices();
        }
        return;
    }
    if (appOpenAd) {
        if (appOpenAd->canShowAd()) {
            return;
        }
        appOpenAd->destroy();
        appOpenAd.reset();
    }
    AdsSdk* s = sdk();
    if (!s) {
        return;
    }
    rl::logInfo("Loading the app open ad.");
    rl::Ref<AdsManager> self(this);
    // The configuration carries no app-open unit: the request names none.
    s->loadAppOpenAd("", adRequest(), [self](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error) {
        AdsManager* me = self.get();
        if (!me) {
            return;
        }
        if (error || !ad) {
            rl::logError("app open ad failed to load an ad with error : " +
                         (error ? error->message : std::string("no ad")));
            return;
        }
        rl::logInfo("App open ad loaded with response : " + responseText(ad->responseInfo()));
        me->appOpenAd = ad;
        me->registerAppOpenHandlers(ad);
    });
}

void AdsManager::registerAppOpenHandlers(const std::shared_ptr<AppOpenAd>& ad) {
    rl::Ref<AdsManager> self(this);
    ad->onAdPaid.add([](const AdValue& value) {
        rl::logInfo("App open ad paid " + std::to_string(value.valueMicros) + " " + value.currencyCode + ".");
    });
    ad->onAdImpressionRecorded.add([] { rl::logInfo("App open ad recorded an impression."); });
    ad->onAdClicked.add([] { rl::logInfo("App open ad was clicked."); });
    ad->onAdFullScreenContentOpened.add([self] {
        rl::logInfo("App open ad full screen content opened.");
        if (AdsManager* me = self.get()) {
            me->HideBannerAd();
        }
    });
    ad->onAdFullScreenContentClosed.add([] { rl::logInfo("App open ad full screen content closed."); });
    ad->onAdFullScreenContentFailed.add([self](const AdError& error) {
        rl::logError("App open ad failed to open full screen content with error : " + error.message);
        // An ad that never opened sends the game nowhere, so no leave would clear the mark: clear it
        // here, or every later app-open show would be refused and the next real leave would bring no
        // welcome panel.
        if (AdsManager* me = self.get()) {
            me->appShowingAd = false;
        }
    });
}

void AdsManager::ShowAppOpenAd() {
    const CallNote call(*this, "ShowAppOpenAd");
    if (!IsAdAvailable() || appShowingAd || stopInter) {
        rl::logError("App open ad is not ready yet.");
        return;
    }
    rl::logInfo("Showing app open ad.");
    appShowingAd = true;
    HideBannerAd();
    HideRectBannerAd();
    appOpenAd->show();
}

} // namespace game

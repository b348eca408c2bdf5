/*
 * Keeps one banner view of the ads SDK and turns the SDK's answers into two flags, isLoaded and
 * isFailed. Loading replaces the old view with a new hidden one; BannerManager polls the flags and
 * decides when to show it. ResetVariables must run before a reload, because neither loading nor
 * destroying clears the flags.
 */
#include "ads/BannerLoader.h"

#include "rl/Log.h"
#include "rl/World.h"

namespace game {

void BannerLoader::log(const std::string& text) const {
    if (debug) {
        rl::logInfo(text);
    }
}

void BannerLoader::OnDestroy() {
    // A view left behind would stay on screen with nobody to hide it.
    DestroyBannerAd();
}

void BannerLoader::LoadBannerAd() {
    AdsSdk* sdk = world().service<AdsSdk>();
    if (!sdk) {
        return;
    }
    // Goes first so that the old view is taken down, not just dropped, and late answers for it no
    // longer match bannerView.
    DestroyBannerAd();
    log("Creating banner view.");
    bannerView = sdk->createBannerView(bannerId, AdSize::banner(), AdPosition::TopRight);
    log("Banner view created.");
    // The SDK may answer on a thread of its own: the answer reaches this component only on the main
    // thread, and only while the view it is about is still this loader's.
    rl::Ref<BannerLoader> self(this);
    // Weak, because the handlers are held by the view itself: a shared pointer in them would keep
    // the view alive for good.
    std::weak_ptr<BannerView> view = bannerView;
    bannerView->onBannerAdLoaded.add([sdk, self, view] {
        sdk->executeInUpdate([self, view] {
            BannerLoader* me = self.get();
            const auto v = view.lock();
            if (!me || !v || v != me->bannerView) {
                return;
            }
            me->isLoaded = true;
            me->log(std::to_string(me->priority) +
                    "Banner view loaded an ad with response : " + responseText(v->responseInfo()));
        });
    });
    bannerView->onBannerAdLoadFailed.add([sdk, self, view](const AdError& error) {
        sdk->executeInUpdate([self, view, error] {
            BannerLoader* me = self.get();
            const auto v = view.lock();
            // A reload may have replaced the view between the SDK's report and this main-thread
            // step; the old view's failure must not mark the new load as failed.
            if (!me || !v || v != me->bannerView) {
                return;
            }
            me->isFailed = true;
            if (me->debug) {
                rl::logError(std::to_string(me->priority) +
                             "Banner view failed to load an ad with error : " + error.message);
            }
        });
    });
    log("Loading banner ad.");
    bannerView->loadAd(AdRequest{});
    bannerView->hide();
}

void BannerLoader::ShowBannerAd() {
    if (bannerView) {
        log(std::to_string(priority) + "Showing banner view.");
        bannerView->show();
    }
}

void BannerLoader::HideBannerAd() {
    if (bannerView) {
        log("Hiding banner view.");
        bannerView->hide();
    }
}

// Does nothing without a view, so OnDestroy, a reload and the manager can each call it, even twice
// in a row. destroy() comes before reset(), which only gives up this loader's own pointer.
void BannerLoader::DestroyBannerAd() {
    if (bannerView) {
        log("Destroying banner view.");
        bannerView->destroy();
        bannerView.reset();
    }
}

void BannerLoader::ResetVariables() {
    isLoaded = false;
    isFailed = false;
}

void BannerLoader::LogBannerResponseInfo() {
    if (bannerView) {
        log("Banner view response : " + responseText(bannerView->responseInfo()));
    }
}

void BannerLoader::describe(rl::ClassBuilder<BannerLoader>& c) {
    c.field("priority", &BannerLoader::priority)
        .field("bannerId", &BannerLoader::bannerId)
        .field("debug", &BannerLoader::debug)
        .field("isLoaded", &BannerLoader::isLoaded)
        .field("isFailed", &BannerLoader::isFailed)
        .op("LoadBannerAd", &BannerLoader::LoadBannerAd)
        .op("ShowBannerAd", &BannerLoader::ShowBannerAd)
        .op("HideBannerAd", &BannerLoader::HideBannerAd)
        .op("DestroyBannerAd", &BannerLoader::DestroyBannerAd)
        .op("ResetVariables", &BannerLoader::ResetVariables)
        .op("LogBannerResponseInfo", &BannerLoader::LogBannerResponseInfo);
}

} // namespace game

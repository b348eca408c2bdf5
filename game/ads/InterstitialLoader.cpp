/*
 * Takes one interstitial at a time from load to show to destroy. LoadInterstitialAd drops the held
 * ad and asks for a new one; the answer is passed to the main thread, where loaded stores it and
 * registerEvents attaches the handlers. ShowInterstitialAd raises the shared show event, and the
 * ad's own close event later raises the shared close event. Showing doesn't release the ad: a new
 * load, DestroyInterstitialAd or the component's end does.
 */
#include "ads/InterstitialLoader.h"

#include "rl/Log.h"
#include "rl/World.h"

namespace game {

// Both events are static, so a listener hears every loader and isn't told which one raised the
// event.
SharedEvent InterstitialLoader::OnShowInterstitialAd;
SharedEvent InterstitialLoader::OnCloseInterstitialAd;

void InterstitialLoader::log(const std::string& text) const {
    if (debug) {
        rl::logInfo(text);
    }
}

// Errors depend on debug as well, so without it a failed load shows only in CanShow staying false.
void InterstitialLoader::logError(const std::string& text) const {
    if (debug) {
        rl::logError(text);
    }
}

void InterstitialLoader::OnDestroy() {
    DestroyInterstitialAd();
}

void InterstitialLoader::LoadInterstitialAd() {
    AdsSdk* sdk = world().service<AdsSdk>();
    if (!sdk) {
        return;
    }
    // The old ad goes before the request is sent, so CanShow is false until the answer arrives,
    // and stays false if the load fails.
    DestroyInterstitialAd();
    log("Loading interstitial ad.");
    ++loadsAsked;
    // The SDK may answer on a thread of its own: the answer reaches the loader on the main thread.
    rl::Ref<InterstitialLoader> self(this);
    sdk->loadInterstitialAd(interstitialId, AdRequest{},
                            [sdk, self](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
                                sdk->executeInUpdate([self, ad = std::move(ad), error]() mutable {
                                    if (InterstitialLoader* me = self.get()) {
                                        me->loaded(std::move(ad), error);
                                    } else if (ad) {
                                        // The loader went while its load was running. No one else
                                        // holds this ad to release it, so it is destroyed here.
                                        ad->destroy();
                                    }
                                });
                            });
}

void InterstitialLoader::loaded(std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
    if (error) {
        logError("Interstitial ad failed to load an ad with error : " + error->message);
        return;
    }
    if (!ad) {
        logError("Unexpected error: Interstitial load event fired with null ad and null error.");
        return;
    }
    log("Interstitial ad loaded with response : " + responseText(ad->responseInfo()));
    // Matters when two loads overlap: the first answer is stored, then the second destroys it and
    // takes its place. The inequality keeps an ad that is delivered twice from being destroyed
    // while still in use.
    if (interstitialAd && interstitialAd != ad) {
        interstitialAd->destroy(); // an earlier load's ad gives way to the latest
    }
    interstitialAd = std::move(ad);
    registerEvents(interstitialAd);
}

void InterstitialLoader::registerEvents(const std::shared_ptr<InterstitialAd>& ad) {
    AdsSdk* sdk = world().service<AdsSdk>();
    if (!sdk) {
        return;
    }
    // The ad's events may come on a thread of the SDK: everything they do happens on the main thread.
    rl::Ref<InterstitialLoader> self(this);
    // Every handler goes through this wrapper. It captures the SDK pointer and a Ref rather than
    // this, and the Ref is resolved only on the main thread, so work for a loader that has gone is
    // dropped.
    auto onMain = [sdk, self](std::function<void(InterstitialLoader&)> work) {
        sdk->executeInUpdate([self, work = std::move(work)] {
            if (InterstitialLoader* me = self.get()) {
                work(*me);
            }
        });
    };
    ad->onAdPaid.add([onMain](const AdValue& value) {
        // The value is copied into the queued work, because the reference may no longer be valid
        // when that work runs.
        onMain([value](InterstitialLoader& me) {
            me.log("Interstitial ad paid " + std::to_string(value.valueMicros) + " " + value.currencyCode +
                   ".");
        });
    });
    ad->onAdImpressionRecorded.add([onMain] {
        onMain([](InterstitialLoader& me) { me.log("Interstitial ad recorded an impression."); });
    });
    ad->onAdClicked.add(
        [onMain] { onMain([](InterstitialLoader& me) { me.log("Interstitial ad was clicked."); }); });
    ad->onAdFullScreenContentOpened.add([onMain] {
        onMain([](InterstitialLoader& me) { me.log("Interstitial ad full screen content opened."); });
    });
    ad->onAdFullScreenContentClosed.add([onMain] {
        onMain([](InterstitialLoader& me) {
            me.log("Interstitial ad full screen content closed.");
            // Raised from the queued work, so listeners hear of the close on the main thread, and
            // only if this loader still exists. InterstitialManager starts its next load pass from
            // it.
            OnCloseInterstitialAd.raise();
        });
    });
    ad->onAdFullScreenContentFailed.add([onMain](const AdError& error) {
        onMain([error](InterstitialLoader& me) {
            me.logError("Interstitial ad failed to open full screen content with error : " + error.message);
        });
    });
}

bool InterstitialLoader::CanShow() const {
    return interstitialAd && interstitialAd->canShowAd();
}

void InterstitialLoader::ShowInterstitialAd() {
    // Tested before the event is raised, so listeners aren't told of a show when there is no ad
    // ready.
    if (!CanShow()) {
        return;
    }
    OnShowInterstitialAd.raise();
    log("Showing interstitial ad.");
    interstitialAd->show();
}

// Resetting the pointer makes a second call do nothing, so a manager's removal followed by
// OnDestroy destroys the ad once.
void InterstitialLoader::DestroyInterstitialAd() {
    if (interstitialAd) {
        log("Destroying interstitial ad.");
        interstitialAd->destroy();
        interstitialAd.reset();
    }
}

void InterstitialLoader::LogInterstitialAdResponseInfo() {
    if (interstitialAd) {
        log("Interstitial ad response : " + responseText(interstitialAd->responseInfo()));
    }
}

void InterstitialLoader::describe(rl::ClassBuilder<InterstitialLoader>& c) {
    c.field("priority", &InterstitialLoader::priority)
        .field("interstitialId", &InterstitialLoader::interstitialId)
        .field("debug", &InterstitialLoader::debug)
        .field("loadsAsked", &InterstitialLoader::loadsAsked)
        .op("LoadInterstitialAd", &InterstitialLoader::LoadInterstitialAd)
        .op("ShowInterstitialAd", &InterstitialLoader::ShowInterstitialAd)
        .op("DestroyInterstitialAd", &InterstitialLoader::DestroyInterstitialAd)
        .op("LogInterstitialAdResponseInfo", &InterstitialLoader::LogInterstitialAdResponseInfo);
}

} // namespace game

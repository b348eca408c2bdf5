/*
 * Builds a sorted list of loaders in Awake, which loading and showing both walk from the top. A
 * load pass is a coroutine that handles one loader per frame; LoadInterstitials, a close event
 * heard while enabled, or ShowInterstitial on meeting a loader with nothing ready starts one. The
 * list holds Refs, so its later users test for loaders that have gone.
 */
#include "ads/InterstitialManager.h"

#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"

#include <algorithm>

namespace game {

rl::LiveRef<InterstitialManager> InterstitialManager::instance;

void InterstitialManager::log(const std::string& text) const {
    if (debug) {
        rl::logInfo(text);
    }
}

void InterstitialManager::Awake() {
    interstitialLoaders.clear();
    for (const auto& c : gameObject()->components()) {
        if (auto* loader = dynamic_cast<InterstitialLoader*>(c.get()); loader && !loader->destroyed()) {
            interstitialLoaders.emplace_back(loader);
        }
    }
    // Priorities 1, 5, 5 become 5, 5, 1, with the two fives in their order on the object. The
    // comparison needs no null test, as the list was filled just above with live loaders.
    std::stable_sort(interstitialLoaders.begin(), interstitialLoaders.end(),
                     [](const rl::Ref<InterstitialLoader>& a, const rl::Ref<InterstitialLoader>& b) {
                         return a->priority > b->priority;
                     });
}

void InterstitialManager::Start() {
    instance = this;
}

void InterstitialManager::OnEnable() {
    // Zero means not listening. A second listener would start two load passes for each close.
    if (closeListener_ != 0) {
        return;
    }
    // The close may be raised on any thread: the load pass starts on the main thread.
    rl::Ref<InterstitialManager> self(this);
    rl::MainThreadQueue* queue = &world().mainThread();
    closeListener_ = InterstitialLoader::OnCloseInterstitialAd.add([self, queue] {
        queue->post([self] {
            // Checked when the queued work runs, since the manager may have been disabled or
            // destroyed after the close was posted.
            if (InterstitialManager* me = self.get(); me && me->isActiveAndEnabled()) {
                me->OnCloseInterstitialAd();
            }
        });
    });
}

void InterstitialManager::OnDisable() {
    if (closeListener_ != 0) {
        InterstitialLoader::OnCloseInterstitialAd.remove(closeListener_);
        closeListener_ = 0;
    }
}

void InterstitialManager::OnCloseInterstitialAd() {
    LoadInterstitials();
}

void InterstitialManager::LoadInterstitials() {
    StartCoroutine(loadPass());
}

rl::Routine InterstitialManager::loadPass() {
    ++loadPasses;
    for (const auto& ref : interstitialLoaders) {
        // A loader with a ready ad is passed over, because loading again would first destroy that
        // ad.
        if (InterstitialLoader* loader = ref.get(); loader && !loader->CanShow()) {
            log("Loading Interstitial with priority " + std::to_string(loader->priority));
            loader->LoadInterstitialAd();
        }
        // Waits after skipped loaders too, so three loaders are visited over three frames.
        co_await rl::NextFrame();
    }
}

void InterstitialManager::ShowInterstitial() {
    for (const auto& ref : interstitialLoaders) {
        InterstitialLoader* loader = ref.get();
        if (!loader) {
            continue;
        }
        // With priority 5 not ready and 3 ready, the 5 starts a load pass, then the 3 is shown and
        // the walk ends.
        if (loader->CanShow()) {
            log("Showing Interstitial with priority " + std::to_string(loader->priority));
            loader->ShowInterstitialAd();
            return;
        }
        StartCoroutine(loadPass());
    }
}

void InterstitialManager::RemoveAllAds() {
    // Running passes stop first; one left going could load new ads after the loop below has
    // destroyed the old ones.
    StopAllCoroutines();
    CancelInvoke();
    for (const auto& ref : interstitialLoaders) {
        if (InterstitialLoader* loader = ref.get()) {
            loader->DestroyInterstitialAd();
        }
    }
}

void InterstitialManager::describe(rl::ClassBuilder<InterstitialManager>& c) {
    c.field("debug", &InterstitialManager::debug)
        .field("loadPasses", &InterstitialManager::loadPasses)
        .op("LoadInterstitials", &InterstitialManager::LoadInterstitials)
        .op("ShowInterstitial", &InterstitialManager::ShowInterstitial)
        .op("RemoveAllAds", &InterstitialManager::RemoveAllAds);
}

} // namespace game

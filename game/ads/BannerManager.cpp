/*
 * Runs the banner loaders that sit on the same object: starts their loads one per frame, waits for
 * the answers in list order, and keeps the shown loader in currentlyActiveBanner. Once
 * FirstTimeLoadingAds has run, a refresh every 30 seconds destroys the views and starts the round
 * over. Awake must have filled the list before that, or there is nothing to load.
 */
#include "ads/BannerManager.h"

#include "rl/GameObject.h"
#include "rl/Log.h"

namespace game {

rl::LiveRef<BannerManager> BannerManager::instance;

namespace {
constexpr float kRefreshSeconds = 30.0f;
}

void BannerManager::log(const std::string& text) const {
    if (debug) {
        rl::logInfo(text);
    }
}

void BannerManager::Awake() {
    bannerLoaders.clear();
    for (const auto& c : gameObject()->components()) {
        if (auto* loader = dynamic_cast<BannerLoader*>(c.get()); loader && !loader->destroyed()) {
            bannerLoaders.emplace_back(loader);
        }
    }
}

void BannerManager::Start() {
    instance = this;
}

void BannerManager::FirstTimeLoadingAds() {
    StartCoroutine(loadPass());
    // One refresh schedule however often this is called: a second one would reload twice as often and
    // take down a banner a moment after it came up.
    CancelInvoke("refreshBanners");
    // The constant serves as both delay and interval: the first refresh comes 30 s after this
    // call, the next at 60 s.
    InvokeRepeating("refreshBanners", kRefreshSeconds, kRefreshSeconds);
}

rl::Routine BannerManager::loadPass() {
    for (const auto& ref : bannerLoaders) {
        if (BannerLoader* loader = ref.get()) {
            // Flags left from the last round would let search() take this loader as answered
            // before its new load has reported.
            loader->ResetVariables();
            log("Loading Banner with priority" + std::to_string(loader->priority));
            loader->LoadBannerAd();
        }
        co_await rl::NextFrame();
    }
    ShowBannerAd();
}

void BannerManager::ShowBannerAd() {
    if (BannerLoader* current = currentlyActiveBanner.get()) {
        current->ShowBannerAd();
        return;
    }
    StartCoroutine(search());
}

rl::Routine BannerManager::search() {
    for (std::size_t i = 0; i < bannerLoaders.size(); ++i) {
        // A loader that goes meanwhile is passed over. (The wait keeps only plain values.)
        co_await rl::WaitUntil([this, i] {
            const BannerLoader* l = bannerLoaders[i].get();
            return !l || l->isLoaded || l->isFailed;
        });
        BannerLoader* loader = bannerLoaders[i].get();
        if (!loader || !loader->isLoaded) {
            continue;
        }
        BannerLoader* current = currentlyActiveBanner.get();
        // Searches can overlap, since ShowBannerAd starts one whenever nothing is active yet. With
        // loaded banners of priority 1 and 3 in that order, the first search shows 1 and ends; a
        // second finds 1 < 1 false, moves on, shows 3 and hides 1.
        if (!current || current->priority < loader->priority) {
            loader->ShowBannerAd();
            if (current) {
                current->HideBannerAd();
            }
            currentlyActiveBanner = loader;
            log("Showing Banner with priority " + std::to_string(loader->priority));
            co_return;
        }
    }
}

void BannerManager::refreshBanners() {
    // The searches under way wait on views that are about to go: the new pass searches anew.
    StopAllCoroutines();
    for (const auto& ref : bannerLoaders) {
        if (BannerLoader* loader = ref.get()) {
            loader->DestroyBannerAd();
        }
    }
    // With the old loader still set, the ShowBannerAd that ends the new pass would return early
    // and start no search.
    currentlyActiveBanner.reset();
    StartCoroutine(loadPass());
}

void BannerManager::ShowCurrentActiveBanner() {
    if (BannerLoader* current = currentlyActiveBanner.get()) {
        current->ShowBannerAd();
    }
}

void BannerManager::HideCurrentActiveBanner() {
    if (BannerLoader* current = currentlyActiveBanner.get()) {
        current->HideBannerAd();
    }
}

// Stops the coroutines and the repeating refresh as well as destroying the views, since a running
// pass or the next refresh would load new ones.
void BannerManager::RemoveAllAds() {
    StopAllCoroutines();
    CancelInvoke();
    for (const auto& ref : bannerLoaders) {
        if (BannerLoader* loader = ref.get()) {
            loader->DestroyBannerAd();
        }
    }
}

void BannerManager::describe(rl::ClassBuilder<BannerManager>& c) {
    c.field("debug", &BannerManager::debug)
        .op("FirstTimeLoadingAds", &BannerManager::FirstTimeLoadingAds)
        .op("ShowBannerAd", &BannerManager::ShowBannerAd)
        .op("ShowCurrentActiveBanner", &BannerManager::ShowCurrentActiveBanner)
        .op("HideCurrentActiveBanner", &BannerManager::HideCurrentActiveBanner)
        .op("RemoveAllAds", &BannerManager::RemoveAllAds)
        .op("refreshBanners", &BannerManager::refreshBanners);
}

} // namespace game

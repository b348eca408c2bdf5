#include "state/Helper.h"

#include "ads/AdsManager.h"
#include "game/platform/Prefs.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "state/FloatText.h"
#include "state/SavedKeys.h"

#include <string>

namespace game {

void Helper::Start() {
    const rl::Scene* scene = world().activeScene();
    if (!scene || scene->buildIndex() != 0) {
        return;
    }
    started_ = true;
    fill(0.0f, pendingSeconds_.value_or(kFillSeconds));
    // A load the splash has already let in is shared, not held back: a second load would switch the
    // menu in twice.
    asyncLoad = world().pendingSceneLoad("MainMenu");
    if (!asyncLoad) {
        asyncLoad = world().loadSceneAsync("MainMenu");
        if (asyncLoad) {
            asyncLoad->allowSceneActivation = false;
        }
    }
}

void Helper::fill(float from, float seconds) {
    rl::TweenOptions options;
    options.link = this;
    options.onComplete = [self = rl::Ref<Helper>(this)] {
        if (Helper* h = self.get()) {
            h->LoadScene();
        }
    };
    rl::Ref<rl::ui::Image> bar = loadingSlider;
    loadingTween = rl::tweens(world()).to(
        from, 1.0f, seconds,
        [bar](float amount) {
            if (rl::ui::Image* image = bar.get()) {
                image->setFillAmount(amount);
            }
        },
        std::move(options));
}

void Helper::LoadScene() {
    // The menu comes in right after this, whether or not the splash's own load has run yet.
    noteFirstMenuLoad(prefs(*this));
    if (AdsManager* manager = ads()) {
        manager->ShowInterstitialAd(InterstitialPlacements::Interstitial_Splash);
    }
    if (asyncLoad) {
        asyncLoad->allowSceneActivation = true;
    }
}

void Helper::RestartLoading(float newTimer) {
    rl::logInfo("Loading Restarted" + floatText(newTimer));
    if (!started_) {
        // Consent is usually settled while the privacy notice is still up, before the loading screen
        // (and this bar) has started: a fill now would end in the splash ad over the notice and let no
        // menu in. The bar takes the new time when it starts.
        pendingSeconds_ = newTimer;
        return;
    }
    rl::tweens(world()).kill(loadingTween);
    fill(loadingSlider ? loadingSlider->fillAmount() : 0.0f, newTimer);
}

void Helper::increment_number() {
    ++num;
    if (loading_percent) {
        loading_percent->text = std::to_string(num) + "%";
    }
}

void Helper::btn_enable() {}

void Helper::describe(rl::ClassBuilder<Helper>& c) {
    c.field("_ad_checker", &Helper::_ad_checker)
        .field("loading_percent", &Helper::loading_percent)
        .field("loadingSlider", &Helper::loadingSlider)
        .op("RestartLoading", &Helper::RestartLoading)
        .op("increment_number", &Helper::increment_number)
        .op("btn_enable", &Helper::btn_enable);
}

} // namespace game

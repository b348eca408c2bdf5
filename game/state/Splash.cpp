#include "state/Splash.h"

#include "game/platform/Prefs.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/World.h"
#include "state/SavedKeys.h"

namespace game {

void Splash::Start() {
    world().facilities().screen.sleepTimeout = rl::SleepTimeout::NeverSleep;
    SettingsStore& store = prefs(*this);
    if (store.GetInt(keys::Once) == 0) {
        store.SetInt(keys::Once, 1);
    }
}

void Splash::SubmitBtnClick(float wait) {
    prefs(*this).SetInt(keys::Once, 1);
    StartCoroutine(ActiveLoading(wait));
    hideNotice();
}

void Splash::PolicyLinkOpen() {
    world().facilities().application.OpenURL(privacyPolicyUrl);
}

void Splash::hideNotice() {
    if (PrivacyObj) {
        PrivacyObj->SetActive(false);
    }
    if (SubmitBtn) {
        SubmitBtn->gameObject()->SetActive(false);
    }
}

rl::Routine Splash::ActiveLoading(float wait) {
    hideNotice();
    co_await rl::WaitForSeconds(wait);
    if (SplashScreen) {
        SplashScreen->SetActive(false);
    }
    if (LoadingPanel) {
        LoadingPanel->SetActive(true);
    }
    StartCoroutine(LoadYourAsyncScene());
}

rl::Routine Splash::LoadYourAsyncScene() {
    co_await rl::WaitForSecondsRealtime(timer);
    noteFirstMenuLoad(prefs(*this));
    // The loading bar holds a load of the menu back until it is full. This load stands in for it
    // when the bar is late: it lets that load in rather than starting a second one, so the menu comes
    // in once whichever of the two ends first.
    asyncLoad = world().pendingSceneLoad("MainMenu");
    if (asyncLoad) {
        asyncLoad->allowSceneActivation = true;
    } else {
        asyncLoad = world().loadSceneAsync("MainMenu");
    }
    if (!asyncLoad) {
        co_return;
    }
    while (!asyncLoad->isDone()) {
        co_await rl::NextFrame();
    }
}

void Splash::describe(rl::ClassBuilder<Splash>& c) {
    c.field("SplashScreen", &Splash::SplashScreen)
        .field("LoadingPanel", &Splash::LoadingPanel)
        .field("PrivacyObj", &Splash::PrivacyObj)
        .field("SubmitBtn", &Splash::SubmitBtn)
        .field("LodingImg", &Splash::LodingImg)
        .field("ad_load", &Splash::ad_load)
        .field("timer", &Splash::timer)
        .field("privacyPolicyUrl", &Splash::privacyPolicyUrl)
        .op("SubmitBtnClick", &Splash::SubmitBtnClick)
        .op("PolicyLinkOpen", &Splash::PolicyLinkOpen);
}

} // namespace game

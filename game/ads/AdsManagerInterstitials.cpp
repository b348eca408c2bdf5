// The ads manager's interstitials: each placement is loaded ahead of time and shown later behind a
// cover that holds the game still for 2 s of real time; after the ad the cover fades and the banners
// of the open panel come back.
#include "ads/AdsManager.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "rl/ui/Image.h"
#include "services/ServicesInitialize.h"

namespace game {

namespace {

// Gives null both for a missing cover and for one without children, so callers need a single
// check.
rl::GameObject* firstChild(rl::GameObject* o) {
    if (!o || o->children().empty()) {
        return nullptr;
    }
    return o->children().front();
}

} // namespace

// These strings also become scene-data names through interstitialPlacementMembers, so changing one
// changes what scene data must say. The return after the switch covers numbers outside the enum.
const char* placementName(InterstitialPlacements placement) {
    switch (placement) {
    case InterstitialPlacements::Interstitial_Level_Completed:
        return "Interstitial_Level_Completed";
    case InterstitialPlacements::Interstitial_Home_Drive_Button:
        return "Interstitial_Home_Drive_Button";
    case InterstitialPlacements::Interstitial_Select_Level_or_Environment:
        return "Interstitial_Select_Level_or_Environment";
    case InterstitialPlacements::Interstitial_Splash:
        return "Interstitial_Splash";
    case InterstitialPlacements::Interstitial_Pause:
        return "Interstitial_Pause";
    case InterstitialPlacements::InterstitialWelcomBackResume:
        return "InterstitialWelcomBackResume";
    }
    return "Interstitial_Unknown";
}

// Walks the numbers from 0 to 5, giving pairs from Interstitial_Level_Completed with 0 to
// InterstitialWelcomBackResume with 5. This relies on the numbers having no gaps and on the last
// enumerator staying the bound; a placement added after it would be left out.
std::vector<std::pair<std::string, int>> interstitialPlacementMembers() {
    std::vector<std::pair<std::string, int>> members;
    for (int i = 0; i <= static_cast<int>(InterstitialPlacements::InterstitialWelcomBackResume); ++i) {
        members.emplace_back(placementName(static_cast<InterstitialPlacements>(i)), i);
    }
    return members;
}

// The pointer leads into the stored configuration, so use it at once and do not keep it:
// UpdateRemote may replace the document behind it.
const AdUnit* AdsManager::interstitialRecord(InterstitialPlacements placement) const {
    if (!configData) {
        return nullptr;
    }
    const InterstitialAds& i = configData->monetization.admob.ads.Interstitial_Ads;
    switch (placement) {
    case InterstitialPlacements::Interstitial_Level_Completed:
        return &i.Interstitial_Level_Complete;
    case InterstitialPlacements::Interstitial_Home_Drive_Button:
        return &i.Interstitial_Home_Drive_Button;
    case InterstitialPlacements::Interstitial_Select_Level_or_Environment:
        return &i.Interstitial_Select_Level_or_Environment;
    case InterstitialPlacements::Interstitial_Splash:
        return &i.Interstitial_Splash;
    case InterstitialPlacements::Interstitial_Pause:
        return &i.Interstitial_Pause;
    case InterstitialPlacements::InterstitialWelcomBackResume:
        return &i.Interstitial_Welcom_Back_Resume;
    }
    return nullptr;
}

// An empty result can mean no record or a record whose id is empty.
std::string AdsManager::interstitialUnitId(InterstitialPlacements placement) const {
    const AdUnit* record = interstitialRecord(placement);
    return record ? record->ad_unit_id : std::string();
}

// If two entries name the same placement the first is used; -1 means no entry, and callers must
// test for it before indexing.
int AdsManager::interstitialIndex(InterstitialPlacements placement) const {
    for (std::size_t i = 0; i < myInterstitials.size(); ++i) {
        if (myInterstitials[i].myPlacement == placement) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The configuration decides whether the placement may load, while the unit id comes from the
// caller. A ready ad is kept rather than loaded again, and showAtload then shows it straight away.
void AdsManager::RequestInterstitialAd(InterstitialPlacements placement, const std::string& adId,
                                       bool showAtload) {
    const CallNote call(*this, std::string("RequestInterstitialAd ") + placementName(placement));
    const AdUnit* record = interstitialRecord(placement);
    if (!record || removeAdsIsOne() || !record->enabled) {
        return;
    }
    const int index = interstitialIndex(placement);
    AdsSdk* s = sdk();
    if (index < 0 || !s) {
        rl::logWarning(std::string("Ads_Logs ") + placementName(placement) +
                       " has no placement entry in the ads manager; it is never loaded");
        return;
    }
    InterstitialBase& entry = myInterstitials[static_cast<std::size_t>(index)];
    if (!entry.empty()) {
        if (showAtload) {
            ShowInterstitialAd(placement);
        }
        return;
    }
    // What is left here is either nothing or an ad already shown, so it is released before the new
    // load begins.
    entry.interstitialAd.reset();
    rl::logInfo(std::string("Ads_Logs ") + placementName(placement) + " Requested");
    rl::Ref<AdsManager> self(this);
    // The callback stores by index, so myInterstitials must not be reordered or shortened while a
    // load is under way.
    s->loadInterstitialAd(adId, adRequest(),
                          [self, index, placement, showAtload](std::shared_ptr<InterstitialAd> ad,
                                                               const std::optional<AdError>& error) {
                              AdsManager* me = self.get();
                              if (!me || error || !ad) {
                                  return; // nothing retries: the next request loads again
                              }
                              // The ad goes into its entry before the show, because
                              // ShowInterstitialAd reads it from there.
                              me->myInterstitials[static_cast<std::size_t>(index)].interstitialAd =
                                  std::move(ad);
                              if (showAtload) {
                                  me->ShowInterstitialAd(placement);
                              }
                          });
}

// Passes through its checks before anything on screen changes, so a refused show leaves cover,
// banners and time scale as they were.
void AdsManager::ShowInterstitialAd(InterstitialPlacements placement) {
    const CallNote call(*this, std::string("ShowInterstitialAd ") + placementName(placement));
    if (isPlayingInterstitial || removeAdsIsOne()) {
        return;
    }
    const int index = interstitialIndex(placement);
    // With services not yet initialised this call only starts them. The show itself is dropped,
    // and the caller has to ask again.
    if (ServicesInitialize* services = servicesInitialize.get(); services && !services->initialized) {
        services->InitializeServices();
        return;
    }
    const AdUnit* record = interstitialRecord(placement);
    if (!record || !record->enabled) {
        return;
    }
    // The index test comes first, since -1 must not be used to index the list.
    if (index < 0 || myInterstitials[static_cast<std::size_t>(index)].empty()) {
        rl::logInfo(std::string("Ads_Logs ") + placementName(placement) + " Not Loaded");
        return;
    }
    HideRectBannerAd();
    rl::setActive(interstitialScreen, true);
    // The previous fade left the picture at opacity 0, so it has to be made opaque again or the
    // cover would be up but invisible.
    setCoverOpacity(1.0f);
    rl::logInfo(std::string("Ads_Logs ") + placementName(placement) + " Showing");
    StartCoroutine(ShowInterstitialWithDelay(
        placement, myInterstitials[static_cast<std::size_t>(index)].interstitialAd));
}

// The ad is taken by value, so the routine keeps it alive across the wait even if its entry
// changes.
rl::Routine AdsManager::ShowInterstitialWithDelay(InterstitialPlacements placement,
                                                  std::shared_ptr<InterstitialAd> ad) {
    rl::GameObject* coming = firstChild(interstitialScreen.get());
    if (coming) {
        coming->SetActive(true);
    }
    world().setTimeScale(0.0f);
    // Real time is needed: with the time scale at 0, a wait in game time would not end.
    co_await rl::WaitForSecondsRealtime(2.0);
    // Tested again because either flag may have changed during the two seconds.
    if (stopInter || isPlayingInterstitial) {
        // Blocked while the cover was up: no ad, which stays loaded for the next show.
        isPlayingInterstitial = false;
        fadeCoverAndClose();
        // When gamePaused is set, the time scale stays at 0 so that the pause is not undone.
        if (!gamePaused) {
            currentTimescale = 1.0f;
            world().setTimeScale(1.0f);
        }
        co_return;
    }
    isPlayingInterstitial = true;
    if (rl::GameObject* c = firstChild(interstitialScreen.get())) {
        c->SetActive(false);
    }
    // Handlers are attached before show() so that a failure during it is heard. Doing it here
    // rather than at load also means an ad held back above does not collect a second set at its
    // next show.
    RegisterInterstitialAdEventHandlers(placement, ad);
    world().setTimeScale(1.0f);
    ad->show();
    appShowingAd = true;
}

// The ad holds these handlers, so they refer to it weakly; a shared pointer would make the ad keep
// itself alive.
void AdsManager::RegisterInterstitialAdEventHandlers(InterstitialPlacements placement,
                                                     const std::shared_ptr<InterstitialAd>& ad) {
    rl::Ref<AdsManager> self(this);
    std::weak_ptr<InterstitialAd> weak = ad;
    ad->onAdFullScreenContentClosed.add([self, weak] {
        if (AdsManager* me = self.get()) {
            me->interstitialClosed(weak.lock());
        }
    });
    ad->onAdFullScreenContentFailed.add([self, weak, placement](const AdError& error) {
        if (AdsManager* me = self.get()) {
            me->interstitialFailedToShow(placement, weak.lock(), error);
        }
    });
}

// Also accepts a null ad, for when the weak reference has expired: the cover and the time scale
// still have to be restored. That part is queued as a routine, which is empty if the manager has
// gone by the time it runs.
void AdsManager::interstitialClosed(const std::shared_ptr<InterstitialAd>& ad) {
    if (ad) {
        ad->destroy(); // its entry now counts as empty
    }
    afteradcheck(); // the cover is still up: this hides the rectangle banner and shows no banner
    rl::Ref<AdsManager> self(this);
    dispatcher().enqueue([self]() -> rl::Routine {
        AdsManager* me = self.get();
        return me ? me->ThreadingProblemInterstitialClosed() : rl::Routine();
    });
}

// A ready ad that fails to show never raises its close, so the cover would stay up with the game
// believing an ad is playing: end it as a close would, banners included.
void AdsManager::interstitialFailedToShow(InterstitialPlacements placement,
                                          const std::shared_ptr<InterstitialAd>& ad, const AdError& error) {
    rl::logWarning(std::string("Ads_Logs ") + placementName(placement) + " Failed to show: " + error.message);
    appShowingAd = false;
    interstitialClosed(ad);
}

// Game time resumes and isPlayingInterstitial clears as the fade begins, not when the cover is
// finally gone.
rl::Routine AdsManager::ThreadingProblemInterstitialClosed() {
    world().setTimeScale(1.0f);
    fadeCoverAndClose();
    isPlayingInterstitial = false;
    co_await rl::NextFrame();
}

rl::ui::Image* AdsManager::coverImage() const {
    rl::GameObject* cover = interstitialScreen.get();
    return cover ? cover->GetComponent<rl::ui::Image>() : nullptr;
}

// Only the alpha is replaced, so the picture keeps its colour.
void AdsManager::setCoverOpacity(float alpha) {
    if (rl::ui::Image* image = coverImage()) {
        rl::Color c = image->color;
        c.a = alpha;
        image->color = c;
    }
}

void AdsManager::fadeCoverAndClose() {
    rl::Tweens& tweens = rl::tweens(world());
    // An earlier fade is stopped first so that two do not run on the cover at once.
    tweens.kill(coverFade_);
    rl::Ref<AdsManager> self(this);
    rl::TweenOptions options;
    // On real time: the cover must go even when the game is held still underneath it.
    options.clock = rl::TweenClock::Unscaled;
    options.onComplete = [self] {
        if (AdsManager* me = self.get()) {
            me->CloseInterPanel();
        }
    };
    // The opacity goes to 0 over 0.5 s, and completion then closes the cover.
    if (rl::ui::Image* image = coverImage()) {
        coverFade_ = tweens.fade(*image, 0.0f, 0.5f, std::move(options));
    } else {
        // Without a picture, an empty tween of the same 0.5 s stands in, so CloseInterPanel still
        // runs after the usual delay. It is linked to the manager, as there is no image to tie it
        // to.
        options.link = this;
        coverFade_ = tweens.to(
            1.0f, 0.0f, 0.5f, [](float) {}, std::move(options));
    }
}

// The cover must be switched off first: afteradcheck counts an active cover as covering the screen
// and would otherwise hide the rectangle and bring back no banner.
void AdsManager::CloseInterPanel() {
    rl::setActive(interstitialScreen, false);
    afteradcheck();
}

// Loads the splash ad without showing it. Without a configuration the flag stays false, so a later
// call can still try.
void AdsManager::RequestSplash() {
    const CallNote call(*this, "RequestSplash");
    if (!configData || splashRequested) {
        return;
    }
    RequestInterstitialAd(InterstitialPlacements::Interstitial_Splash,
                          interstitialUnitId(InterstitialPlacements::Interstitial_Splash), false);
    // Set whatever became of the request, so a disabled or failed splash is not asked for again
    // through here.
    splashRequested = true;
}

} // namespace game

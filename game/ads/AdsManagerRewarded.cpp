// The ads manager's rewarded ads: a ready ad is shown at once; otherwise a wait panel covers the
// screen while one load runs, for at most 10 s of game time, and then a time-out panel offers a retry.
// The reward is paid on the main thread one frame after the SDK reports it earned, once.
#include "ads/AdsManager.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "services/ServicesInitialize.h"

namespace game {

namespace {

// Handed to the dispatch queue from the SDK's reward report: one frame later, on the main thread.
rl::Routine collectRewardNextFrame(rl::Ref<AdsManager> manager) {
    co_await rl::NextFrame();
    if (AdsManager* me = manager.get()) {
        me->CollectReward();
    }
}

// The pause panel pauses all audio; coming back from the ad lifts it.
rl::Routine liftAudioPauseNextFrame(rl::Ref<AdsManager> manager) {
    co_await rl::NextFrame();
    if (AdsManager* me = manager.get()) {
        me->world().facilities().audio.setPause(false);
    }
}

} // namespace

const char* placementName(RewardedPlacements placement) {
    switch (placement) {
    case RewardedPlacements::Rewarded_Level_Unlock:
        return "Rewarded_Level_Unlock";
    case RewardedPlacements::Rewarded_Get_Coins_500:
        return "Rewarded_Get_Coins_500";
    }
    return "Rewarded_Unknown";
}

const AdUnit* AdsManager::rewardedRecord(RewardedPlacements placement) const {
    if (!configData) {
        return nullptr;
    }
    const RewardedAds& r = configData->monetization.admob.ads.Rewarded_Ads;
    switch (placement) {
    case RewardedPlacements::Rewarded_Level_Unlock:
        return &r.Rewarded_Level_Unlock;
    case RewardedPlacements::Rewarded_Get_Coins_500:
        return &r.Rewarded_Get_Coins_500;
    }
    return nullptr;
}

int AdsManager::rewardedIndex(RewardedPlacements placement) const {
    for (std::size_t i = 0; i < myRewardeds.size(); ++i) {
        if (myRewardeds[i].myPlacement == placement) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool AdsManager::rewardedReady(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < myRewardeds.size() &&
           myRewardeds[static_cast<std::size_t>(index)].ready();
}

void AdsManager::RequestRewarded(CollectRewardDelegate function, RewardedPlacements placement) {
    const CallNote call(*this, std::string("RequestRewarded ") + placementName(placement));
    currentRewardedplacementIndex = rewardedIndex(placement);
    currentRewardedplacement = placement;
    RewardCollectedFunction = std::move(function);
    requestRewardedSteps(placement, false);
}

void AdsManager::RequestRewardedAgain() {
    const CallNote call(*this, "RequestRewardedAgain");
    currentRewardedplacementIndex = rewardedIndex(currentRewardedplacement);
    requestRewardedSteps(currentRewardedplacement, true);
}

void AdsManager::requestRewardedSteps(RewardedPlacements placement, bool hideRectFirst) {
    if (!configData) {
        if (ServicesInitialize* services = servicesInitialize.get(); services && !services->initialized) {
            services->InitializeServices();
        }
        return;
    }
    const AdUnit* record = rewardedRecord(placement);
    if (!record || !record->enabled) {
        return;
    }
    const int index = rewardedIndex(placement);
    if (index < 0) {
        rl::logWarning(std::string("Ads_Logs ") + placementName(placement) +
                       " has no placement entry in the ads manager; it is never loaded");
        return;
    }
    if (hideRectFirst) {
        HideRectBannerAd();
    }
    rl::setActive(rewardedRequestTimeoutPanel, false);
    // An earlier wait is given up, and its panel with it: when this placement's ad is ready it shows at
    // once, and nothing would take that panel down again.
    stopRewardedWait();
    rl::setActive(rewardedRequestPanel, false);
    if (!rewardedReady(index)) {
        HideRectBannerAd();
        rl::setActive(rewardedRequestPanel, true);
        rewardedTimerRoutine = StartCoroutine(RequestingRewarded(placement, record->ad_unit_id));
        return;
    }
    ShowRewardedVideoAd(placement);
    requestingRewarded = false;
}

// A wait that is given up goes with its timer: a timer left running would end the next wait early.
void AdsManager::stopRewardedWait() {
    if (rewardedTimerRoutine) {
        StopCoroutine(rewardedTimerRoutine);
        rewardedTimerRoutine = {};
    }
    rl::tweens(world()).kill(rewardedTimerTween);
    rewardedTimerTween = {};
}

rl::Routine AdsManager::RequestingRewarded(RewardedPlacements placement, std::string unitId) {
    StartCoroutine(SendRequest(placement, unitId));
    rl::Ref<AdsManager> self(this);
    rl::TweenOptions timer;
    timer.link = this;
    timer.onComplete = [self] {
        if (AdsManager* me = self.get()) {
            me->ShowRetryBar();
        }
    };
    rewardedTimerTween = rl::tweens(world()).to(
        kRewardedWaitSeconds, 0.0f, kRewardedWaitSeconds, [](float) {}, std::move(timer));
    const int index = rewardedIndex(placement);
    co_await rl::WaitUntil([this, index] { return rewardedReady(index) || stopInter; });
    rl::tweens(world()).kill(rewardedTimerTween);
    rewardedTimerTween = {};
    rewardedTimerRoutine = {};
    ShowRewardedVideoAd(placement);
    rl::setActive(rewardedRequestPanel, false);
    requestingRewarded = false;
}

rl::Routine AdsManager::SendRequest(RewardedPlacements placement, std::string unitId) {
    if (requestingRewarded) {
        co_return;
    }
    RequestRewardedInLoop(placement, unitId);
    requestingRewarded = true;
    co_await rl::WaitForSeconds(1.0);
    if (!rewardedReady(rewardedIndex(placement))) {
        requestingRewarded = false;
    }
}

void AdsManager::RequestRewardedInLoop(RewardedPlacements placement, const std::string& unitId) {
    const int index = rewardedIndex(placement);
    currentRewardedplacementIndex = index;
    if (index < 0 || rewardedReady(index)) {
        return;
    }
    AdsSdk* s = sdk();
    if (!s) {
        return;
    }
    myRewardeds[static_cast<std::size_t>(index)].rewardedAd.reset();
    rl::Ref<AdsManager> self(this);
    // The ad goes to the entry of the placement requested last: a request for another placement while
    // this load is in flight asks for no load of its own, and is served by this one.
    s->loadRewardedAd(unitId, adRequest(),
                      [self, placement](std::shared_ptr<RewardedAd> ad, const std::optional<AdError>& error) {
                          AdsManager* me = self.get();
                          if (!me || error || !ad) {
                              return; // the wait runs out and offers a retry
                          }
                          const int at = me->currentRewardedplacementIndex;
                          if (at < 0 || static_cast<std::size_t>(at) >= me->myRewardeds.size()) {
                              return;
                          }
                          me->myRewardeds[static_cast<std::size_t>(at)].rewardedAd = std::move(ad);
                          rl::logInfo(std::string("Ads_Logs ") + placementName(placement) + " Requested");
                      });
}

void AdsManager::ShowRewardedVideoAd(RewardedPlacements placement) {
    const int index = rewardedIndex(placement);
    currentRewardedplacementIndex = index;
    if (index < 0 || stopInter || !rewardedReady(index)) {
        return; // nothing shown, and no reward follows
    }
    std::shared_ptr<RewardedAd> ad = myRewardeds[static_cast<std::size_t>(index)].rewardedAd;
    stopInter = true;
    appShowingAd = true;
    rl::Ref<AdsManager> self(this);
    AdsSdk* s = sdk();
    std::weak_ptr<RewardedAd> weak = ad;
    ad->onAdFullScreenContentClosed.add([self, s, weak] {
        if (!s) {
            return;
        }
        s->executeInUpdate([self, weak] {
            if (AdsManager* me = self.get()) {
                me->rewardedClosed(weak.lock());
            }
        });
    });
    ad->onAdFullScreenContentFailed.add([self, weak, placement](const AdError& error) {
        if (AdsManager* me = self.get()) {
            me->rewardedFailedToShow(placement, weak.lock(), error);
        }
    });
    rl::logInfo(std::string("Ads_Logs ") + placementName(placement) + " Shown");
    // The report may come on a thread of the SDK: it only hands work to the dispatch queue.
    const DispatchTarget target = dispatcher();
    ad->show([target, self](const Reward&) {
        target.enqueue([self] { return collectRewardNextFrame(self); });
        target.enqueue([self] { return liftAudioPauseNextFrame(self); });
    });
}

void AdsManager::rewardedClosed(const std::shared_ptr<RewardedAd>& ad) {
    if (ad) {
        ad->destroy();
    }
    afteradcheck();
    for (RewardedBase& entry : myRewardeds) {
        if (entry.rewardedAd == ad) {
            entry.rewardedAd.reset();
        }
    }
}

// An ad that fails to show never closes, and nothing would clear the marks its show set: interstitials
// and rewarded ads would stay blocked until the player next leaves the game.
void AdsManager::rewardedFailedToShow(RewardedPlacements placement, const std::shared_ptr<RewardedAd>& ad,
                                      const AdError& error) {
    rl::logWarning(std::string("Ads_Logs ") + placementName(placement) + " Failed to show: " + error.message);
    stopInter = false;
    appShowingAd = false;
    rewardedClosed(ad);
}

void AdsManager::CollectReward() {
    // At most once per request: the callback goes as it is paid.
    CollectRewardDelegate reward = std::move(RewardCollectedFunction);
    RewardCollectedFunction = nullptr;
    if (reward) {
        reward();
    }
}

void AdsManager::ShowRetryBar() {
    stopRewardedWait(); // the timer has run out: only the wait is left to stop
    rl::setActive(rewardedRequestPanel, false);
    rl::setActive(rewardedRequestTimeoutPanel, true);
}

void AdsManager::CancelRequest() {
    const CallNote call(*this, "CancelRequest");
    stopRewardedWait();
    rl::setActive(rewardedRequestPanel, false);
    rl::setActive(rewardedRequestTimeoutPanel, false);
}

} // namespace game

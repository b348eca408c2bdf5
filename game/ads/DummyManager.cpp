/*
 * Turns control events into calls on the ads manager, and does nothing when there is none. Both
 * rewarded controls share requestRewarded, which takes the placement from the object they pass and
 * differs only in the line logged on reward.
 */
#include "ads/DummyManager.h"

#include "ads/AdsManager.h"
#include "ads/AllRewardTypes.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"

#include <string>

namespace game {

// This changes the whole world's setting, and nothing here puts it back when the panel goes.
void DummyManager::Start() {
    world().runInBackground = false;
}

void DummyManager::ShowInterstitial() {
    if (AdsManager* manager = ads()) {
        manager->ShowInterstitialAd(InterstitialPlacements::Interstitial_Level_Completed);
    }
}

void DummyManager::requestRewarded(rl::GameObject* rewardType, const char* rewardLine) {
    // A null object and an object without the component end in the same warning.
    const AllRewardTypes* type = rewardType ? rewardType->GetComponent<AllRewardTypes>() : nullptr;
    if (!type) {
        // A control wired without its placement: nothing to ask for.
        rl::logWarning(
            "DummyManager: the control names no object with an AllRewardTypes; no rewarded ad asked");
        return;
    }
    if (AdsManager* manager = ads()) {
        // The callback gets its own copy of the text, so it doesn't depend on the caller's pointer
        // when the reward comes later.
        const std::string line = rewardLine;
        manager->RequestRewarded([line] { rl::logInfo(line); }, type->myPlacement);
    }
}

void DummyManager::ShowRewardedA(rl::GameObject* rewardType) {
    requestRewarded(rewardType, "Ads_Logs Rewarded_AD LevelSkipped");
}

void DummyManager::ShowRewardedB(rl::GameObject* rewardType) {
    requestRewarded(rewardType, "Ads_Logs Rewarded_AD DoubleCoins");
}

void DummyManager::describe(rl::ClassBuilder<DummyManager>& c) {
    c.op("ShowInterstitial", &DummyManager::ShowInterstitial)
        .op("ShowRewardedA", &DummyManager::ShowRewardedA)
        .op("ShowRewardedB", &DummyManager::ShowRewardedB);
}

} // namespace game

#pragma once

#include "game/platform/AdsSdk.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace game {

// The named places where the game shows a full-screen ad. The numbers are fixed: scene data and the
// test controls name placements by them.
enum class InterstitialPlacements {
    Interstitial_Level_Completed = 0,
    Interstitial_Home_Drive_Button = 1,
    Interstitial_Select_Level_or_Environment = 2,
    Interstitial_Splash = 3,
    Interstitial_Pause = 4,
    InterstitialWelcomBackResume = 5,
};

enum class RewardedPlacements {
    Rewarded_Level_Unlock = 0,
    Rewarded_Get_Coins_500 = 1,
};

const char* placementName(InterstitialPlacements placement);
const char* placementName(RewardedPlacements placement);
// The interstitial placements by the names and numbers scene data uses for them.
std::vector<std::pair<std::string, int>> interstitialPlacementMembers();

// The reward callback: no arguments, no result.
using CollectRewardDelegate = std::function<void()>;

// One interstitial placement the ads manager serves, with the ad loaded for it (or none).
struct InterstitialBase {
    std::shared_ptr<InterstitialAd> interstitialAd;
    InterstitialPlacements myPlacement = InterstitialPlacements::Interstitial_Level_Completed;

    // No ad, or one that has been shown already.
    bool empty() const { return !interstitialAd || !interstitialAd->canShowAd(); }
};

// One rewarded placement, with the ad loaded for it (or none).
struct RewardedBase {
    std::shared_ptr<RewardedAd> rewardedAd;
    RewardedPlacements myPlacement = RewardedPlacements::Rewarded_Level_Unlock;

    bool ready() const { return rewardedAd && rewardedAd->canShowAd(); }
};

} // namespace game

#pragma once

#include "ads/AdPlacements.h"
#include "rl/Component.h"
#include "rl/Reflection.h"

namespace game {

// Names a rewarded placement, for the test controls that pass it on to the ads manager.
class AllRewardTypes : public rl::Component {
public:
    RewardedPlacements myPlacement = RewardedPlacements::Rewarded_Level_Unlock;

    static void describe(rl::ClassBuilder<AllRewardTypes>& c) {
        c.enumField("myPlacement", &AllRewardTypes::myPlacement,
                    {{"Rewarded_Level_Unlock", 0}, {"Rewarded_Get_Coins_500", 1}});
    }
};

} // namespace game

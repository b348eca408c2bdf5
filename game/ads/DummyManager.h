#pragma once

#include "rl/Component.h"
#include "rl/Reflection.h"

namespace rl {
class GameObject;
}

namespace game {

// The ads test panel: shows an interstitial and asks for rewarded ads through the ads manager, logging
// the rewards. The rewarded controls pass an object that carries an AllRewardTypes.
class DummyManager : public rl::Component {
public:
    void Start() override;

    void ShowInterstitial();
    void ShowRewardedA(rl::GameObject* rewardType);
    void ShowRewardedB(rl::GameObject* rewardType);

    static void describe(rl::ClassBuilder<DummyManager>& c);

private:
    void requestRewarded(rl::GameObject* rewardType, const char* rewardLine);
};

} // namespace game

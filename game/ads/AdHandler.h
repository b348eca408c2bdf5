#pragma once

#include "ads/AdPlacements.h"
#include "rl/Component.h"
#include "rl/Event.h"
#include "rl/Reflection.h"

#include <string>

namespace game {

// Ties an interstitial placement to a panel: when the panel opens it takes the placement's unit id
// from the remote configuration (when the placement is enabled) and raises enableEvent; when it closes
// it raises disableEvent. The scene binds the events, usually to LoadInter and ShowInter.
class AdHandler : public rl::Component {
public:
    InterstitialPlacements interstitialPlacement = InterstitialPlacements::Interstitial_Level_Completed;
    rl::Event enableEvent;
    rl::Event disableEvent;
    // The placement's unit id once the configuration gave one (an empty id counts as given).
    std::string interString;
    bool interStringSet = false;

    void OnEnable() override;
    void OnDisable() override;

    void ShowInter();
    void LoadInter();

    static void describe(rl::ClassBuilder<AdHandler>& c);
};

} // namespace game

#pragma once

#include "ads/InterstitialLoader.h"
#include "ads/SharedEvent.h"
#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"

#include <vector>

namespace game {

// Serves interstitials from the InterstitialLoaders on its own object, in descending priority (equal
// priorities keep their order on the object): loads those without a ready ad and shows the ready ad
// of highest priority. It acts only when scene events or controls call it. While it is active, a
// closed interstitial of the family starts a new load pass, so the spent ad is replaced.
class InterstitialManager : public rl::Component {
public:
    static rl::LiveRef<InterstitialManager> instance; // the one started last

    bool debug = false;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void LoadInterstitials();
    void ShowInterstitial();
    void RemoveAllAds();

    const std::vector<rl::Ref<InterstitialLoader>>& loaders() const { return interstitialLoaders; }
    int loadPasses = 0; // load passes started, for tests and scenarios

    static void describe(rl::ClassBuilder<InterstitialManager>& c);

private:
    rl::Routine loadPass();
    void OnCloseInterstitialAd();
    void log(const std::string& text) const;

    std::vector<rl::Ref<InterstitialLoader>> interstitialLoaders;
    SharedEvent::Id closeListener_ = 0;
};

} // namespace game

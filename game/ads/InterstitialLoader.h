#pragma once

#include "ads/SharedEvent.h"
#include "game/platform/AdsSdk.h"
#include "rl/Component.h"
#include "rl/Reflection.h"

#include <memory>
#include <string>

namespace game {

// One interstitial ad unit of the priority family, talking to the ads SDK directly (the unit id is
// scene data). Several sit on an InterstitialManager's object.
class InterstitialLoader : public rl::Component {
public:
    int priority = 0; // higher wins
    std::string interstitialId;
    std::shared_ptr<InterstitialAd> interstitialAd; // the loaded ad, kept after it was shown
    bool debug = false;

    // An interstitial of this family is about to be shown / has closed. Listeners may come and go on
    // any thread; the events are raised on the main thread.
    static SharedEvent OnShowInterstitialAd;
    static SharedEvent OnCloseInterstitialAd;

    void OnDestroy() override;

    void LoadInterstitialAd();
    void ShowInterstitialAd();
    bool CanShow() const;
    void DestroyInterstitialAd();
    void LogInterstitialAdResponseInfo();

    int loadsAsked = 0; // for tests and scenarios

    static void describe(rl::ClassBuilder<InterstitialLoader>& c);

private:
    void log(const std::string& text) const;
    void logError(const std::string& text) const;
    void loaded(std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error);
    void registerEvents(const std::shared_ptr<InterstitialAd>& ad);
};

} // namespace game

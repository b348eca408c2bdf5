#pragma once

#include "game/platform/AdsSdk.h"
#include "rl/Component.h"
#include "rl/Reflection.h"

#include <memory>
#include <string>

namespace game {

// One banner ad unit of the priority family, talking to the ads SDK directly (the unit id is scene
// data, not remote configuration). Several sit on a BannerManager's object.
class BannerLoader : public rl::Component {
public:
    int priority = 0; // higher wins
    std::string bannerId;
    bool debug = false; // write the log lines
    std::shared_ptr<BannerView> bannerView;
    bool isLoaded = false; // the current load succeeded
    bool isFailed = false; // the current load failed

    void OnDestroy() override;

    // A fresh view for bannerId at the top right, loaded and hidden until shown.
    void LoadBannerAd();
    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();
    void ResetVariables();
    void LogBannerResponseInfo();

    static void describe(rl::ClassBuilder<BannerLoader>& c);

private:
    void log(const std::string& text) const;
};

} // namespace game

#pragma once

#include "ads/BannerLoader.h"
#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"

#include <vector>

namespace game {

// Serves banners from the BannerLoaders on its own object: loads them all, shows the first of them, in
// their order on the object, whose banner loads (a later one replaces it only with a higher priority),
// and reloads them all every 30 s. It acts only when scene events or controls call it.
class BannerManager : public rl::Component {
public:
    static rl::LiveRef<BannerManager> instance; // the one started last

    bool debug = false;

    void Awake() override;
    void Start() override;

    // A load pass, and the 30 s refresh.
    void FirstTimeLoadingAds();
    // Shows the current banner, or searches for one.
    void ShowBannerAd();
    void ShowCurrentActiveBanner();
    void HideCurrentActiveBanner();
    // Stops everything and destroys every view.
    void RemoveAllAds();
    // The 30 s refresh: every view goes and a new load pass starts.
    void refreshBanners();

    const std::vector<rl::Ref<BannerLoader>>& loaders() const { return bannerLoaders; }
    BannerLoader* current() const { return currentlyActiveBanner.get(); }

    static void describe(rl::ClassBuilder<BannerManager>& c);

private:
    rl::Routine loadPass();
    rl::Routine search();
    void log(const std::string& text) const;

    std::vector<rl::Ref<BannerLoader>> bannerLoaders; // in their order on the object
    rl::Ref<BannerLoader> currentlyActiveBanner;
};

} // namespace game

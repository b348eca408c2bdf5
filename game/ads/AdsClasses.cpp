/*
 * Makes the ad components known to the runtime by name. One call fills three registries: component
 * classes by type, the static references to the live managers, and a single static flag. The names
 * are plain strings that must match the data that uses them, so renaming a C++ class does not
 * require changing its string, while changing the string breaks the lookup.
 */
#include "ads/AdsClasses.h"

#include "ads/AdChecker.h"
#include "ads/AdHandler.h"
#include "ads/AdsManager.h"
#include "ads/AllRewardTypes.h"
#include "ads/BannerLoader.h"
#include "ads/BannerManager.h"
#include "ads/CheckInternet.h"
#include "ads/Connectivity.h"
#include "ads/ConsentController.h"
#include "ads/DummyManager.h"
#include "ads/InterstitialLoader.h"
#include "ads/InterstitialManager.h"
#include "ads/MainThreadDispatcher.h"
#include "ads/RemoteConfig.h"
#include "ads/Returner.h"
#include "rl/StaticFields.h"

namespace game {

void registerAdsClasses() {
    rl::registerClass<AdsManager>("AdsManager");
    rl::registerClass<ConsentController>("ConsentController");
    rl::registerClass<MainThreadDispatcher>("MainThreadDispatcher");
    rl::registerClass<AdChecker>("AdChecker");
    rl::registerClass<AllRewardTypes>("AllRewardTypes");
    rl::registerClass<RemoteConfig>("RemoteConfig");
    rl::registerClass<CheckInternet>("CheckInternet");
    rl::registerClass<Connectivity>("Connectivity");
    rl::registerClass<Returner>("Returner");
    rl::registerClass<BannerLoader>("BannerLoader");
    rl::registerClass<BannerManager>("BannerManager");
    rl::registerClass<InterstitialLoader>("InterstitialLoader");
    rl::registerClass<InterstitialManager>("InterstitialManager");
    rl::registerClass<AdHandler>("AdHandler");
    rl::registerClass<DummyManager>("DummyManager");
    // The address of the static reference is handed over, not the object it refers to, so
    // registration can run before the manager exists.
    rl::InstanceRegistry::instance().add("AdsManager", &AdsManager::Instance);
    rl::InstanceRegistry::instance().add("CheckInternet", &CheckInternet::instance);
    rl::InstanceRegistry::instance().add("BannerManager", &BannerManager::instance);
    rl::InstanceRegistry::instance().add("InterstitialManager", &InterstitialManager::instance);
    // Static fields are keyed as class name, dot, field name.
    rl::StaticFieldRegistry::instance().add("CheckInternet.isinternet", &CheckInternet::isinternet);
}

} // namespace game

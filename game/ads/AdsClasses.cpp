#include "ads/AdsClasses.h"

#include "ads/AdChecker.h"
#include "ads/AdsManager.h"
#include "ads/AllRewardTypes.h"
#include "ads/ConsentController.h"
#include "ads/MainThreadDispatcher.h"
#include "ads/RemoteConfig.h"
#include "rl/StaticFields.h"

namespace game {

void registerAdsClasses() {
    rl::registerClass<AdsManager>("AdsManager");
    rl::registerClass<ConsentController>("ConsentController");
    rl::registerClass<MainThreadDispatcher>("MainThreadDispatcher");
    rl::registerClass<AdChecker>("AdChecker");
    rl::registerClass<AllRewardTypes>("AllRewardTypes");
    rl::registerClass<RemoteConfig>("RemoteConfig");
    rl::InstanceRegistry::instance().add("AdsManager", &AdsManager::Instance);
}

} // namespace game

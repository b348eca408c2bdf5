#include "ads/AdsClasses.h"

#include "ads/AdsManager.h"
#include "ads/RemoteConfig.h"
#include "rl/StaticFields.h"

namespace game {

void registerAdsClasses() {
    rl::registerClass<AdsManager>("AdsManager");
    rl::registerClass<RemoteConfig>("RemoteConfig");
    rl::InstanceRegistry::instance().add("AdsManager", &AdsManager::Instance);
}

} // namespace game

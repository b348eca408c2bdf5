#include "ads/AdsClasses.h"

#include "ads/AdsManager.h"

namespace game {

void registerAdsClasses() {
    rl::registerClass<AdsManager>("AdsManager");
}

} // namespace game

#include "GameClasses.h"

#include "ads/AdsClasses.h"
#include "driving/DrivingClasses.h"
#include "menus/MenuClasses.h"
#include "services/ServicesClasses.h"

namespace game {

void registerGameClasses() {
    registerAdsClasses();
    registerMenuClasses();
    registerDrivingClasses();
    registerServicesClasses();
}

} // namespace game

#include "GameClasses.h"

#include "ads/AdsClasses.h"
#include "driving/DrivingClasses.h"
#include "driving/RouteClasses.h"
#include "driving/SceneryClasses.h"
#include "menus/MenuClasses.h"
#include "services/ServicesClasses.h"
#include "state/StateClasses.h"

namespace game {

void registerGameClasses() {
    registerAdsClasses();
    registerMenuClasses();
    registerDrivingClasses();
    registerRouteClasses();
    registerSceneryClasses();
    registerServicesClasses();
    registerStateClasses();
}

} // namespace game

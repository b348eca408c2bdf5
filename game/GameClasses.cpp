/*
 * Fans one registration call out to the game's areas, and one reset call out to the holders of
 * process-wide state.
 */
#include "GameClasses.h"

#include "ads/AdsClasses.h"
#include "ads/CheckInternet.h"
#include "driving/DrivingClasses.h"
#include "driving/RouteClasses.h"
#include "driving/SceneryClasses.h"
#include "game/platform/VehicleSettings.h"
#include "menus/MenuClasses.h"
#include "menus/MenuManager.h"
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

void resetProcessState() {
    // These values belong to the process, not to a world, so another such value needs its own line
    // here.
    MenuManager::resetPlaySelection();
    VehicleSettings::instance().reset();
    CheckInternet::isinternet = false;
}

} // namespace game

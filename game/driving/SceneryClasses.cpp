/*
 * Ties the component classes of the driving scene to their scene data names, then puts the shared
 * instances of three of them in the registry of static fields.
 */
#include "driving/SceneryClasses.h"

#include "driving/CharacterControl.h"
#include "driving/EnvrCheck.h"
#include "driving/EnvrChecker.h"
#include "driving/Move.h"
#include "driving/Movement.h"
#include "driving/NavmeshPathDraw.h"
#include "driving/Orbit.h"
#include "driving/PoolManager.h"
#include "driving/VehicleOptimized.h"
#include "driving/animstop.h"
#include "driving/arrowPointer.h"
#include "driving/moveObstacle.h"
#include "driving/seconanimation.h"
#include "rl/StaticFields.h"

namespace game {

// Each class is registered under its own C++ name. Scene data finds it by the string, so the two
// need not change together, but the string must match the scenes.
void registerSceneryClasses() {
    rl::registerClass<Orbit>("Orbit");
    rl::registerClass<CharacterControl>("CharacterControl");
    rl::registerClass<VehicleOptimized>("VehicleOptimized");
    rl::registerClass<NavmeshPathDraw>("NavmeshPathDraw");
    rl::registerClass<arrowPointer>("arrowPointer");
    rl::registerClass<moveObstacle>("moveObstacle");
    rl::registerClass<EnvrCheck>("EnvrCheck");
    rl::registerClass<EnvrChecker>("EnvrChecker");
    rl::registerClass<Move>("Move");
    rl::registerClass<PoolManager>("PoolManager");
    rl::registerClass<Movement>("Movement");
    rl::registerClass<seconanimation>("seconanimation");
    rl::registerClass<animstop>("animstop");
    // The registry gets the addresses of the statics, so they may still be empty here; Orbit, for
    // one, fills its own in Start.
    rl::InstanceRegistry::instance().add("Orbit", &Orbit::instance);
    rl::InstanceRegistry::instance().add("EnvrCheck", &EnvrCheck::instance);
    rl::InstanceRegistry::instance().add("PoolManager", &PoolManager::Instance);
}

} // namespace game

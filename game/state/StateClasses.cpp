/*
 * Hands three component classes to the engine's registry, each under its own C++ name.
 */
#include "state/StateClasses.h"

#include "state/Helper.h"
#include "state/Splash.h"
#include "state/helperScene.h"

namespace game {

void registerStateClasses() {
    rl::registerClass<Splash>("Splash");
    rl::registerClass<Helper>("Helper");
    rl::registerClass<helperScene>("helperScene");
}

} // namespace game

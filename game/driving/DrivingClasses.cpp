/*
 * Registers seven driving components with the engine under string names, so that they can be
 * referred to by name. Gameplay alone also has its static instance registered, under the same
 * string as its class; keep those two strings alike.
 */
#include "driving/DrivingClasses.h"

#include "driving/Autopilot.h"
#include "driving/BusInput.h"
#include "driving/CoinSoundPlayer.h"
#include "driving/FailedSound.h"
#include "driving/Gameplay.h"
#include "driving/OnScreenControls.h"
#include "driving/SpeedometerText.h"
#include "rl/StaticFields.h"

namespace game {

void registerDrivingClasses() {
    rl::registerClass<Gameplay>("Gameplay");
    rl::registerClass<CoinSoundPlayer>("CoinSoundPlayer");
    rl::registerClass<FailedSound>("FailedSound");
    rl::registerClass<BusInput>("BusInput");
    rl::registerClass<OnScreenControls>("OnScreenControls");
    rl::registerClass<Autopilot>("Autopilot");
    rl::registerClass<SpeedometerText>("SpeedometerText");
    rl::InstanceRegistry::instance().add("Gameplay", &Gameplay::instance);
}

} // namespace game

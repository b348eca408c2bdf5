/*
 * Ties the component classes of the route and the bus to the names scene data uses for them, and
 * puts FreeDriveStart's shared instance in the registry of static fields.
 */
#include "driving/RouteClasses.h"

#include "driving/Bus_Controls.h"
#include "driving/CheckPoint.h"
#include "driving/Collision_Handler.h"
#include "driving/DrivingLine.h"
#include "driving/DropPoint.h"
#include "driving/Droping_Script.h"
#include "driving/FinishPoint.h"
#include "driving/FreeDriveStart.h"
#include "driving/Lights_Handler.h"
#include "driving/PickPoint.h"
#include "driving/RoadSign.h"
#include "driving/SignMessage.h"
#include "driving/Sitting_Script.h"
#include "driving/SpeedChecker.h"
#include "driving/StopChecker.h"
#include "driving/TrafficSignal.h"
#include "driving/engineon.h"
#include "rl/StaticFields.h"

namespace game {

// The strings are the link to the scene data: renaming a C++ class leaves scenes working as long
// as its string stays, while changing a string breaks scenes that use the old one. A new route
// component needs its own line here.
void registerRouteClasses() {
    rl::registerClass<CheckPoint>("CheckPoint");
    rl::registerClass<PickPoint>("PickPoint");
    rl::registerClass<Sitting_Script>("Sitting_Script");
    rl::registerClass<Droping_Script>("Droping_Script");
    rl::registerClass<DropPoint>("DropPoint");
    rl::registerClass<FinishPoint>("FinishPoint");
    rl::registerClass<SignMessage>("SignMessage");
    rl::registerClass<SpeedChecker>("SpeedChecker");
    rl::registerClass<StopChecker>("StopChecker");
    rl::registerClass<TrafficSignal>("TrafficSignal");
    rl::registerClass<Collision_Handler>("Collision_Handler");
    rl::registerClass<Bus_Controls>("Bus_Controls");
    rl::registerClass<Lights_Handler>("Lights_Handler");
    rl::registerClass<engineon>("engineon");
    rl::registerClass<DrivingLine>("DrivingLine");
    rl::registerClass<RoadSign>("RoadSign");
    rl::registerClass<FreeDriveStart>("FreeDriveStart");
    // Passes the address of the static reference, not the object it holds at this moment, so
    // registration can come before a FreeDriveStart exists.
    rl::InstanceRegistry::instance().add("FreeDriveStart", &FreeDriveStart::instance);
}

} // namespace game

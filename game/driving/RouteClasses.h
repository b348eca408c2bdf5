#pragma once

namespace game {

// Registers the route points, the rule checks and the bus's own controls and lamps for scene data:
// "CheckPoint", "PickPoint", "Sitting_Script", "Droping_Script", "DropPoint", "FinishPoint",
// "SignMessage", "SpeedChecker", "StopChecker", "TrafficSignal", "Collision_Handler", "Bus_Controls",
// "Lights_Handler", "engineon". Safe to call more than once.
void registerRouteClasses();

} // namespace game

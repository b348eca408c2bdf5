#pragma once

#include "rl/GameObject.h"
#include "rl/Ref.h"

namespace rl {
class Component;
}

namespace game {

class CarController;
class Gameplay;

// What every stop of a route does with the bus and the driving screen. The bus is the vehicle
// controller's active player vehicle; a stop holds it with a drag of 50, which brings it to rest within
// a fraction of a second, and releases it with the bus's own drag of 0.01.

// The live level controller, or null.
Gameplay* levelController();
// The active player vehicle, or null.
CarController* activeBus();

void holdBus();
void releaseBus();

// Arrive: replay the fade, hide the driving controls, put the bus on the stop's place and turn, hold it.
void arriveAt(const rl::Component& stop);
// The first half of leaving a stop: replay the fade and show the driving controls again.
void showDrivingScreen();
// The second half: release the bus, make the stop disappear (its parent object goes; a stop at the top
// of the scene takes itself away) and give the view back to the driving camera.
void leaveStop(const rl::Component& stop);
// Depart: both halves, then the next point of the route comes on.
void departFrom(const rl::Component& stop, const rl::Ref<rl::GameObject>& nextPoint);

// The stop's own view of its passengers: the driving camera off, the action camera on.
void showActionCamera();

// Switches an object that may be empty on or off.
void setObjectActive(const rl::Ref<rl::GameObject>& object, bool active);

} // namespace game

/*
 * Places the player's bus at an indexed start and remembers the index so that tour can find the
 * matching drive. Start does this by itself only when MenuManager::envrmode is set; otherwise
 * placed_ stays -1 and tour gives null until PlaceBus succeeds. The points and tours lists run in
 * parallel, so entry 2 of one belongs with entry 2 of the other.
 */
#include "driving/FreeDriveStart.h"

#include "driving/DrivingLine.h"
#include "game/platform/CarController.h"
#include "game/platform/VehicleSettings.h"
#include "menus/MenuManager.h"
#include "rl/GameObject.h"
#include "rl/physics/Rigidbody.h"

namespace game {

rl::LiveRef<FreeDriveStart> FreeDriveStart::instance;

void FreeDriveStart::describe(rl::ClassBuilder<FreeDriveStart>& c) {
    c.field("points", &FreeDriveStart::points)
        .field("tours", &FreeDriveStart::tours)
        .op("PlaceBus", &FreeDriveStart::PlaceBus);
}

int FreeDriveStart::startOfSeason() {
    const MenuManager* menu = MenuManager::instance.last();
    if (!menu) {
        return 0;
    }
    switch (menu->_season) {
    case MenuManager::season::night:
        return 1;
    case MenuManager::season::snow:
        return 2;
    case MenuManager::season::autum:
        return 3;
    default:
        return 0;
    }
}

void FreeDriveStart::Start() {
    instance = this;
    if (MenuManager::envrmode) {
        PlaceBus(startOfSeason());
    }
}

void FreeDriveStart::PlaceBus(int i) {
    if (i < 0 || i >= static_cast<int>(points.size())) {
        return;
    }
    const rl::GameObject* spot = points[static_cast<std::size_t>(i)].get();
    CarController* car = VehicleSettings::instance().activePlayerVehicle();
    if (!spot || !car) {
        return;
    }
    car->transform().setPosition(spot->transform().position());
    car->transform().setRotation(spot->transform().rotation());
    if (rl::Rigidbody* body = car->rigidbody()) {
        // Speed from the previous place would otherwise carry the bus off its new start.
        body->setVelocity(rl::Vec3::zero());
    }
    // Set only after a successful move, so a refused call leaves the earlier tour in force.
    placed_ = i;
}

const DrivingLine* FreeDriveStart::tour() const {
    if (placed_ < 0 || placed_ >= static_cast<int>(tours.size())) {
        return nullptr;
    }
    const rl::GameObject* o = tours[static_cast<std::size_t>(placed_)].get();
    return o ? o->GetComponent<DrivingLine>() : nullptr;
}

} // namespace game

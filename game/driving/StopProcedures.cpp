/*
 * Takes the bus into and out of a stop by changing its drag, its place, the driving panel and two
 * cameras. Arriving places the bus and then holds it; departing brings the panel back, releases
 * the bus, removes the stop and switches on the next point. No state is kept here: the level
 * controller and the active vehicle are looked up when needed, and a missing one skips its own
 * steps while the others still run.
 */
#include "driving/StopProcedures.h"

#include "driving/Gameplay.h"
#include "game/platform/CarController.h"
#include "game/platform/VehicleSettings.h"
#include "rl/Component.h"
#include "rl/physics/Rigidbody.h"
#include "rl/render/Camera.h"

namespace game {

namespace {

constexpr float kHoldDrag = 50.0f;
constexpr float kReleaseDrag = 0.01f;

void setBusDrag(float drag) {
    if (CarController* bus = activeBus()) {
        if (rl::Rigidbody* body = bus->rigidbody()) {
            body->drag = drag;
        }
    }
}

void enableCamera(const rl::Ref<rl::Camera>& camera, bool on) {
    if (rl::Camera* c = camera.get()) {
        c->setEnabled(on);
    }
}

} // namespace

Gameplay* levelController() {
    return Gameplay::instance.get();
}

CarController* activeBus() {
    return VehicleSettings::instance().activePlayerVehicle();
}

void setObjectActive(const rl::Ref<rl::GameObject>& object, bool active) {
    if (rl::GameObject* o = object.get()) {
        o->SetActive(active);
    }
}

void holdBus() {
    setBusDrag(kHoldDrag);
}

void releaseBus() {
    setBusDrag(kReleaseDrag);
}

void arriveAt(const rl::Component& stop) {
    Gameplay* level = levelController();
    if (level) {
        level->fadeOut();
        setObjectActive(level->GameplayPanel, false);
    }
    if (CarController* bus = activeBus()) {
        bus->transform().setPosition(stop.transform().position());
        bus->transform().setRotation(stop.transform().rotation());
    }
    holdBus();
}

void showDrivingScreen() {
    if (Gameplay* level = levelController()) {
        level->fadeOut();
        setObjectActive(level->GameplayPanel, true);
    }
}

void leaveStop(const rl::Component& stop) {
    releaseBus();
    if (rl::GameObject* self = stop.gameObject()) {
        // Taking the parent away also takes whatever else hangs under it.
        rl::GameObject* place = self->parent() ? self->parent() : self;
        place->SetActive(false);
    }
    if (Gameplay* level = levelController()) {
        enableCamera(level->ZamCamera, true);
        enableCamera(level->ActionCam, false);
    }
}

// The old stop goes off before the next point comes on, so the route does not show both at once.
// An empty nextPoint is skipped.
void departFrom(const rl::Component& stop, const rl::Ref<rl::GameObject>& nextPoint) {
    showDrivingScreen();
    leaveStop(stop);
    setObjectActive(nextPoint, true);
}

// Stays in force until leaveStop swaps the same two cameras back.
void showActionCamera() {
    if (Gameplay* level = levelController()) {
        enableCamera(level->ZamCamera, false);
        enableCamera(level->ActionCam, true);
    }
}

} // namespace game

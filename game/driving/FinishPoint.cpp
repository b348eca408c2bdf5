/*
 * Ends the level when the player's collider enters the trigger; other colliders are ignored. The
 * bus is stopped first, then the panels give way to confetti and the orbit camera, and the level
 * controller's OnComplete comes last. Each part is optional, so a scene without a controller, bus
 * or orbit camera still gets the rest.
 */
#include "driving/FinishPoint.h"

#include "driving/Gameplay.h"
#include "driving/LiveComponent.h"
#include "driving/PlayerTag.h"
#include "driving/StopProcedures.h"
#include "game/platform/CarController.h"
#include "rl/physics/Rigidbody.h"

namespace game {

rl::LiveRef<FinishPoint> FinishPoint::Instance;

namespace {

// Far more brake than any pedal gives: the bus must not roll off the line.
constexpr float kFinishBrake = 10000000.0f;
constexpr std::size_t kConfettiEffects = 2;

// Sets the live orbit camera circling round its target, when the scene has one.
void startOrbitAutoRotation(const rl::World& world) {
    rl::Component* orbit = liveComponent(world, "Orbit");
    if (!orbit || !orbit->classInfo()) {
        return;
    }
    const rl::FieldInfo* field = orbit->classInfo()->findField("autoRotateOn");
    // The field is found by name, so its kind is checked before the cast; writing a bool to a
    // field of another type would corrupt the component.
    if (field && field->kind == rl::FieldKind::Bool) {
        *static_cast<bool*>(field->address(*orbit)) = true;
    }
}

} // namespace

void FinishPoint::describe(rl::ClassBuilder<FinishPoint>& c) {
    c.field("IsFinish", &FinishPoint::IsFinish).field("confettiObject", &FinishPoint::confettiObject);
}

void FinishPoint::Awake() {
    Instance = this;
}

void FinishPoint::OnTriggerEnter(rl::Collider& other) {
    if (!isPlayer(other)) {
        return;
    }
    Gameplay* level = levelController();
    if (level) {
        level->isGameFinished = true;
    }
    if (CarController* bus = activeBus()) {
        if (rl::Rigidbody* body = bus->rigidbody()) {
            body->isKinematic = true;
        }
        bus->heldBrake = kFinishBrake;
    }
    if (level) {
        level->hidePanels();
    }
    // Entries past the second are left alone, and a shorter list ends the loop early.
    for (std::size_t i = 0; i < kConfettiEffects && i < confettiObject.size(); ++i) {
        setObjectActive(confettiObject[i], true);
    }
    startOrbitAutoRotation(world());
    if (level) {
        level->OnComplete();
    }
}

} // namespace game

#include "driving/Collision_Handler.h"

#include "driving/Gameplay.h"
#include "driving/Lights_Handler.h"
#include "driving/StopProcedures.h"
#include "game/platform/CarController.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/physics/Collision.h"

namespace game {

namespace {

constexpr double kAlarmSeconds = 2.0; // game time
constexpr float kCrashBuzzSeconds = 0.5f;

// Tags are compared exactly: "HURDLE" is no obstacle.
bool isObstacle(const rl::GameObject& other) {
    return other.tag() == "Hurdle" || other.tag() == "hurdle";
}

} // namespace

void Collision_Handler::OnCollisionEnter(const rl::Collision& collision) {
    if (!collision.gameObject || !isObstacle(*collision.gameObject)) {
        return;
    }
    Gameplay* level = levelController();
    if (!level || level->isGameFinished) {
        return;
    }
    if (rl::AudioSource* source = level->BtnClickSource.get(); source && level->AlarmClip) {
        source->PlayOneShot(level->AlarmClip);
    }
    level->hidePanels();
    // The crash is felt too: the device buzzes (a game controller rumbles) for a moment.
    world().facilities().haptics.Vibrate(kCrashBuzzSeconds, 1.0f, world().time().frameCount);
    // The lamps of the bus the player drives (this one, unless the scene has another registered).
    const CarController* bus = activeBus();
    const rl::GameObject* carrier = bus ? bus->gameObject() : gameObject();
    if (Lights_Handler* lights = carrier->GetComponentInChildren<Lights_Handler>(true)) {
        lights->_onfail();
    }
    StartCoroutine(Failed());
}

rl::Routine Collision_Handler::Failed() {
    co_await rl::WaitForSeconds(kAlarmSeconds);
    Gameplay* level = levelController();
    if (!level) {
        co_return;
    }
    if (rl::AudioSource* source = level->BtnClickSource.get()) {
        source->Stop();
    }
    level->OnFailed();
}

} // namespace game

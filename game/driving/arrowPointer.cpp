#include "driving/arrowPointer.h"

#include "rl/GameObject.h"
#include "rl/World.h"

namespace game {

void arrowPointer::describe(rl::ClassBuilder<arrowPointer>&) {}

void arrowPointer::Update() {
    const rl::GameObject* next = world().findWithTag("checkpoint");
    if (!next) {
        return;
    }
    rl::Transform& self = transform();
    const rl::Vec3 towards = next->transform().position() - self.position();
    // Standing on the checkpoint itself gives no direction to face.
    if (towards.sqrLength() < 1e-8f) {
        return;
    }
    // What lookAt would do, with the two places it would ask for again.
    if (towards.sqrLength() > 1e-12f) {
        self.setRotation(rl::Quat::lookRotation(towards, rl::Vec3::up()));
    }
}

} // namespace game

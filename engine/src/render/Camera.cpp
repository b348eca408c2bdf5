/*
 * Describes the camera's fields, finds a world's main camera, and tells whether bloom applies to a
 * camera.
 */
#include "rl/render/Camera.h"

#include "rl/GameObject.h"
#include "rl/Reflection.h"
#include "rl/World.h"
#include "rl/render/Bloom.h"

namespace rl {

void Camera::describe(ClassBuilder<Camera>& c) {
    c.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("depth", &Camera::depth);
}

// One active, enabled Bloom on the same object is enough; an unattached camera has none.
bool Camera::bloomOn() const {
    if (!gameObject()) {
        return false;
    }
    for (const Bloom* b : gameObject()->GetComponents<Bloom>()) {
        if (b->isActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}

// Returns the first active, enabled camera on an object tagged "MainCamera", without comparing
// depth, or null.
Camera* Camera::main(const World& world) {
    for (GameObject* o : world.findGameObjectsWithTag("MainCamera")) {
        for (Camera* c : o->GetComponents<Camera>()) {
            if (c->isActiveAndEnabled()) {
                return c;
            }
        }
    }
    return nullptr;
}

} // namespace rl

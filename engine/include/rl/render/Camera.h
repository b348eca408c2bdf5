#pragma once

#include "rl/Component.h"
#include "rl/Math.h"

namespace rl {

template <class T> class ClassBuilder;
class World;

// A view of the scene. Image effects are components beside it on the same object (Bloom); the
// renderer applies those that are on.
class Camera final : public Component {
public:
    float fieldOfView = 60.0f; // degrees, vertical
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    int depth = 0; // cameras draw in order of depth

    // Whether the camera's bloom effect is on (a Bloom beside it that is active and enabled).
    bool bloomOn() const;

    // The first camera that is on, on an active object tagged "MainCamera"; null if none.
    static Camera* main(const World& world);

    static void describe(ClassBuilder<Camera>& c);
};

} // namespace rl

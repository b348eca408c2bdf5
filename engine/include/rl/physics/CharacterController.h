#pragma once

#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/physics/LayerMask.h"

namespace rl {

template <class T> class ClassBuilder;

// Moves a walker that is no physics body: sideways as asked, and up or down to the ground below it
// (a ray cast on `groundLayers` from `stepOffset` above its feet), falling with the world's gravity
// where there is no ground within reach. The object's origin is at its feet.
class CharacterController final : public Component {
public:
    float stepOffset = 0.3f;   // the highest step it walks up
    float snapDistance = 0.5f; // the deepest step it walks down without falling
    int groundLayers = -1;     // the layers it stands on (a mask; -1: all but "Ignore Raycast")

    // Moves by `velocity` (metres per second, its height ignored) for this frame's scaled time,
    // following the ground. True while it stands on the ground.
    bool SimpleMove(const Vec3& velocity);
    bool isGrounded() const { return grounded_; }
    Vec3 velocity() const { return velocity_; }

    static void describe(ClassBuilder<CharacterController>& c);

private:
    float fallSpeed_ = 0.0f;
    bool grounded_ = false;
    Vec3 velocity_{};
};

} // namespace rl

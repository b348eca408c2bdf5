#pragma once

#include "rl/Component.h"

namespace rl {

template <class T> class ClassBuilder;

// The bloom image effect of the camera on the same object: bright parts glow. Switch it on and off
// with its enabled flag; its settings are scene content.
class Bloom final : public Component {
public:
    float intensity = 1.0f;
    float threshold = 1.0f;

    static void describe(ClassBuilder<Bloom>& c);
};

} // namespace rl

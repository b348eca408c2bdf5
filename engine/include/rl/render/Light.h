#pragma once

#include "rl/Component.h"
#include "rl/Math.h"

namespace rl {

template <class T> class ClassBuilder;

// A light, switched on and off with its enabled flag (the sun is a directional light).
class Light final : public Component {
public:
    enum class Type { Directional, Point, Spot };

    Type type = Type::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;     // point and spot lights
    float spotAngle = 30.0f; // spot lights: the full width of the cone, degrees

    static void describe(ClassBuilder<Light>& c);
};

} // namespace rl

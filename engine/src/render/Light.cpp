/*
 * Exposes the light's settings to reflection, with the type given as a name that stands for a
 * number.
 */
#include "rl/render/Light.h"

#include "rl/Reflection.h"

namespace rl {

void Light::describe(ClassBuilder<Light>& c) {
    c.enumField("type", &Light::type, {{"Directional", 0}, {"Point", 1}, {"Spot", 2}})
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle);
}

} // namespace rl

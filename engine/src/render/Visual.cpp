/*
 * Registers the fields of Visual with the class builder, each under a text name, with shape and
 * pattern as enumerations whose members pair a name with a number.
 */
#include "rl/render/Visual.h"

#include "rl/Reflection.h"

namespace rl {

void Visual::describe(ClassBuilder<Visual>& c) {
    // The numbers are literals, not derived from the fields' types, so a change of values there
    // must be repeated here.
    c.enumField("shape", &Visual::shape,
                {{"Box", 0}, {"Cylinder", 1}, {"Sphere", 2}, {"Capsule", 3}, {"Plane", 4}, {"Mesh", 5}})
        .field("size", &Visual::size)
        .field("center", &Visual::center)
        .field("mesh", &Visual::mesh)
        .field("material", &Visual::material)
        .field("color", &Visual::color)
        .field("emissive", &Visual::emissive)
        .field("lit", &Visual::lit)
        .field("castShadows", &Visual::castShadows)
        .enumField("pattern", &Visual::pattern,
                   {{"None", 0}, {"Windows", 1}, {"Checker", 2}, {"Stripes", 3}, {"Dashes", 4}})
        .field("patternColor", &Visual::patternColor)
        .field("patternScale", &Visual::patternScale)
        .field("label", &Visual::label)
        .field("labelColor", &Visual::labelColor);
}

} // namespace rl

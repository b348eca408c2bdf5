#pragma once

#include "DrawList.h"

namespace backends::gfx {

// What the surface program reads for each drawn visual, as instanced vertex attributes (locations 3
// to 10): its place and the surface that a uniform per draw used to carry.
struct SurfaceInstance {
    float model[12];       // the first three rows of the unit mesh's model matrix
    float extent[4];       // the shape's size in metres; w: pattern cells per metre
    float color[4];        // w unused
    float emissive[4];     // w: the pattern
    float patternColor[4]; // w: the axis the label's faces look along, -1 without a label
    float label[4];        // the label's colour; w: the label's width to height
};

// What the shadow program reads: only the place.
struct ShadowInstance {
    float model[12];
};

// `labelAspect` is 0 for a visual drawn without a label.
SurfaceInstance surfaceInstance(const DrawItem& item, bool hasLabel, float labelAspect);
ShadowInstance shadowInstance(const DrawItem& item);

} // namespace backends::gfx

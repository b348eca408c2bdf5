/*
 * Packs a DrawItem into the flat float arrays that the surface and shadow programs read per
 * instance. Spare fourth components carry single values such as the pattern, so the order here
 * must match what the shaders expect.
 */
#include "Instances.h"

#include "rl/render/Visual.h"

namespace backends::gfx {

namespace {

void rows(const Mat4& m, float* out) {
    // The last row is left out because compose() products always have 0, 0, 0, 1 there. Output is
    // row by row, unlike Mat4's own storage.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[r * 4 + c] = m.at(r, c);
        }
    }
}

void put(float* out, const rl::Color& c, float w) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = w;
}

} // namespace

SurfaceInstance surfaceInstance(const DrawItem& item, bool hasLabel, float labelAspect) {
    const rl::Visual& v = *item.visual;
    SurfaceInstance s{};
    rows(item.model, s.model);
    s.extent[0] = item.extent.x;
    s.extent[1] = item.extent.y;
    s.extent[2] = item.extent.z;
    s.extent[3] = v.patternScale;
    put(s.color, v.surfaceColor(), 0);
    put(s.emissive, v.surfaceEmissive(), static_cast<float>(static_cast<int>(v.pattern)));
    put(s.patternColor, v.patternColor, hasLabel ? static_cast<float>(item.labelAxis) : -1.0f);
    put(s.label, v.labelColor, labelAspect);
    return s;
}

ShadowInstance shadowInstance(const DrawItem& item) {
    ShadowInstance s{};
    rows(item.model, s.model);
    return s;
}

} // namespace backends::gfx

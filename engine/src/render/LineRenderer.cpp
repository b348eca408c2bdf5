/*
 * Stores a line's points and exposes them, with its widths, colours and material, to reflection.
 * Index access is bounds-checked.
 */
#include "rl/render/LineRenderer.h"

#include "rl/Reflection.h"

namespace rl {

void LineRenderer::describe(ClassBuilder<LineRenderer>& c) {
    c.field("useWorldSpace", &LineRenderer::useWorldSpace)
        .field("startWidth", &LineRenderer::startWidth)
        .field("endWidth", &LineRenderer::endWidth)
        .field("startColor", &LineRenderer::startColor)
        .field("endColor", &LineRenderer::endColor)
        .field("material", &LineRenderer::material)
        .field("positions", &LineRenderer::positions_);
}

// Negative counts become 0. Shrinking drops points from the end, and growing keeps the existing
// ones.
void LineRenderer::setPositionCount(int count) {
    positions_.resize(static_cast<std::size_t>(count > 0 ? count : 0));
}

// An index out of range is ignored; the list does not grow.
void LineRenderer::SetPosition(int index, Vec3 position) {
    if (index >= 0 && index < positionCount()) {
        positions_[static_cast<std::size_t>(index)] = position;
    }
}

// An index out of range gives a default Vec3.
Vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions_[static_cast<std::size_t>(index)] : Vec3{};
}

} // namespace rl

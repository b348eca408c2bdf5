#pragma once

#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/render/Material.h"

#include <memory>
#include <vector>

namespace rl {

template <class T> class ClassBuilder;

// A line through points (the route guidance path), in world coordinates or the object's own.
class LineRenderer final : public Component {
public:
    bool useWorldSpace = true;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    std::shared_ptr<Material> material; // null: the line has no material

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // More points are added at the origin; fewer drop the last ones. A negative count reads as 0.
    void setPositionCount(int count);
    // Out-of-range indices are ignored (reads give the origin).
    void SetPosition(int index, Vec3 position);
    Vec3 GetPosition(int index) const;
    // Replaces every point (the count follows).
    void SetPositions(const std::vector<Vec3>& positions) { positions_ = positions; }
    const std::vector<Vec3>& positions() const { return positions_; }

    static void describe(ClassBuilder<LineRenderer>& c);

private:
    std::vector<Vec3> positions_;
};

} // namespace rl

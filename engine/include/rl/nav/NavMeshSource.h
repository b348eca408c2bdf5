#pragma once

#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/Reflection.h"
#include "rl/nav/NavBox.h"

namespace rl {

// Marks its object's box as walkable ground: a level's ground, a pavement, a kerb. The top of the box
// becomes walkable surface where it is flat enough and has head room; its sides are walls. The box
// is `center` / `size` in the object's own space, or the object's BoxCollider when `useBoxCollider`
// is set and there is one.
//
// The surface is rebuilt when sources come or go (activated, deactivated, enabled, disabled,
// destroyed), once per frame at most. Moving a source does not rebuild it.
class NavMeshSource final : public Component {
public:
    Vec3 center{};
    Vec3 size{1, 1, 1};
    bool useBoxCollider = true;

    static void describe(ClassBuilder<NavMeshSource>& c);

    // The box that counts, in the object's own space.
    NavBox box() const;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace rl

#pragma once

#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/Reflection.h"
#include "rl/nav/NavBox.h"

namespace rl {

// Cuts its object's box out of the walkable surface, widened by the agents' radius: agents walk around
// it. The box is `center` / `size` in the object's own space, or the object's BoxCollider when
// `useBoxCollider` is set and there is one. Like a source, it counts from the next rebuild after it
// comes or goes; moving it does not rebuild.
class NavMeshObstacle final : public Component {
public:
    Vec3 center{};
    Vec3 size{1, 1, 1};
    bool useBoxCollider = true;

    static void describe(ClassBuilder<NavMeshObstacle>& c);

    NavBox box() const;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace rl

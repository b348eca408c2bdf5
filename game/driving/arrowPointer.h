#pragma once

#include "rl/Component.h"
#include "rl/Reflection.h"

namespace game {

// The guidance arrow over the bus: every frame it turns to face the route's active checkpoint (the
// active object tagged "checkpoint"); with none active it keeps pointing where it last did.
class arrowPointer : public rl::Component {
public:
    void Update() override;

    static void describe(rl::ClassBuilder<arrowPointer>& c);
};

} // namespace game

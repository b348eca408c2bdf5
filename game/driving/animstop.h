#pragma once

#include "rl/Component.h"
#include "rl/Reflection.h"

namespace game {

// Put on the level's intro animation: its end event calls endAnimation, which ends the intro as the
// skip button does.
class animstop : public rl::Component {
public:
    void endAnimation();

    static void describe(rl::ClassBuilder<animstop>& c);
};

} // namespace game

#pragma once

#include "rl/Component.h"
#include "rl/Reflection.h"

namespace game {

// A step to the next scene by build index, back to the menu past the fourth.
class helperScene : public rl::Component {
public:
    void load_home();

    static void describe(rl::ClassBuilder<helperScene>& c);
};

} // namespace game

#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"

namespace game {

// Two images of the driving screen that show until the driver starts the engine.
class engineon : public rl::Component {
public:
    rl::Ref<rl::GameObject> _img_1;
    rl::Ref<rl::GameObject> _img_2;

    // The engine-start control.
    void _engine_on();

    static void describe(rl::ClassBuilder<engineon>& c);
};

} // namespace game

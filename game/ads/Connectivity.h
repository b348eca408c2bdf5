#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"

namespace rl {
class GameObject;
}

namespace game {

// Swaps a panel's buttons for a loading visual while a connection test runs; the buttons come back
// when the panel goes.
class Connectivity : public rl::Component {
public:
    rl::Ref<rl::GameObject> buttons;
    rl::Ref<rl::GameObject> loader;

    void OnDisable() override;

    void check_internet();

    static void describe(rl::ClassBuilder<Connectivity>& c);
};

} // namespace game

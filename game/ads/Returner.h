#pragma once

#include "rl/Component.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"

namespace game {

// Freezes the game while the panel that carries it is shown (the welcome-back panel); its continue
// control runs the game again and lets the panel go 0.15 s later.
class Returner : public rl::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    void toshowad();

    static void describe(rl::ClassBuilder<Returner>& c);

private:
    rl::Routine hideSoon();
};

} // namespace game

#pragma once

#include "rl/Component.h"
#include "rl/Event.h"

namespace rl {
template <class T> class ClassBuilder;
}

namespace rl::ui {

// What the device's back button does (Escape on a keyboard, B on a game controller) while this is
// on: of every back key that is on, the one drawn topmost runs its calls (a dialog's before the
// panel beneath it; one on no canvas comes last).
class BackKey final : public Component {
public:
    Event onBack;

    static void describe(ClassBuilder<BackKey>& c);
};

} // namespace rl::ui

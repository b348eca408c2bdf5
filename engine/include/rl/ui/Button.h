#pragma once

#include "rl/Component.h"
#include "rl/Event.h"

namespace rl {
template <class T> class ClassBuilder;
}

namespace rl::ui {

// A control the player taps. A tap clicks it only while it is interactable and on (its object active,
// the component enabled); the click runs onClick: the calls set in scene data, then run-time listeners.
class Button final : public Component {
public:
    bool interactable = true;
    Event onClick;

    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    // What a tap does to the button: onClick runs when the button can be clicked. True if it ran.
    bool click();

    static void describe(ClassBuilder<Button>& c);
};

} // namespace rl::ui

#pragma once

#include "rl/Component.h"
#include "rl/Event.h"

namespace rl {
template <class T> class ClassBuilder;
}

namespace rl::ui {

// Calls back on pointer events on its object, whatever the object's button thinks: it reacts even
// while the button is not interactable (a locked level that offers a video to open it). Game code adds
// and removes it at run time. A click is a press and a release on the same object.
class PointerTrigger final : public Component {
public:
    Event pointerDown;
    Event pointerUp;
    Event pointerClick;

    static void describe(ClassBuilder<PointerTrigger>& c);
};

} // namespace rl::ui

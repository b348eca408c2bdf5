/*
 * Exposes the component's three pointer events to reflection by name, so they can be found without
 * naming the C++ members.
 */
#include "rl/ui/PointerTrigger.h"

#include "rl/Reflection.h"

namespace rl::ui {

void PointerTrigger::describe(ClassBuilder<PointerTrigger>& c) {
    c.field("pointerDown", &PointerTrigger::pointerDown)
        .field("pointerUp", &PointerTrigger::pointerUp)
        .field("pointerClick", &PointerTrigger::pointerClick);
}

} // namespace rl::ui

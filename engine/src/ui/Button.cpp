/*
 * Registers the button's fields and runs its click event, but only while the button is
 * interactable.
 */
#include "rl/ui/Button.h"

#include "rl/Reflection.h"

namespace rl::ui {

void Button::describe(ClassBuilder<Button>& c) {
    c.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

bool Button::click() {
    if (!IsInteractable()) {
        return false;
    }
    onClick.invoke();
    return true;
}

} // namespace rl::ui

#pragma once

#include "rl/Ref.h"

namespace rl {
class GameObject;
}

namespace rl::ui {

// What the pointer is pressing (one pointer: the mouse or the first finger).
struct PointerState {
    Ref<GameObject> pressed;
};

struct PointerResult {
    bool reached = false; // the object was active, so the pointer could hit it
    bool clicked = false; // a button clicked
};

// Pointer events on an object, as a finger or the mouse would cause them (the scenario runner taps
// controls by name with these; the desktop calls them for what is under the cursor). An event goes to
// the nearest object, from the one hit upwards, that has a button, a slider or a pointer trigger which
// is on. Inactive objects can't be hit.
//
// Pressing fires the pointer triggers' pointerDown. Releasing fires pointerUp on what was pressed;
// when it is released over the same object, that is a click: the pointer triggers' pointerClick
// fire, then the button clicks if it is interactable.
PointerResult pointerDown(GameObject& hit);
PointerResult pointerUp(GameObject& hit);
// Press and release on the same object.
PointerResult tap(GameObject& hit);

} // namespace rl::ui

#pragma once

#include "rl/Ref.h"
#include "rl/input/Vec2.h"

#include <optional>
#include <vector>

namespace rl {
class GameObject;
class World;
} // namespace rl

namespace rl::ui {

// Pointer ids of real pointers: the mouse, or a finger by its id (0 and up).
inline constexpr int kMousePointer = -1;

// What the pointers are pressing: the one the scenario runner taps with by name, and each real
// pointer (the mouse, every finger) with where it is now.
struct PointerState {
    struct Press {
        int pointerId = kMousePointer;
        Ref<GameObject> target; // what took the press; null when it came down on nothing
        Vec2 position;          // where the pointer is now
        Vec2 start;             // where it came down
    };
    Ref<GameObject> pressed; // by name
    std::vector<Press> presses;
};

struct PointerResult {
    bool reached = false; // the object was active, so the pointer could hit it
    bool clicked = false; // a button clicked
};

// Pointer events on an object, as a finger or the mouse would cause them (the scenario runner taps
// controls by name with these). An event goes to the nearest object, from the one hit upwards, that
// has a button, a slider or a pointer trigger which is on. Inactive objects can't be hit.
//
// Pressing fires the pointer triggers' pointerDown. Releasing fires pointerUp on what was pressed;
// when it is released over the same object, that is a click: the pointer triggers' pointerClick
// fire, then the button clicks if it is interactable.
PointerResult pointerDown(GameObject& hit);
PointerResult pointerUp(GameObject& hit);
// Press and release on the same object.
PointerResult tap(GameObject& hit);

// The same for a pointer at a screen position (pixels from the bottom-left corner): the press goes to
// what is drawn topmost there and catches the pointer (see raycast in rl/ui/Layout.h), so a control
// hidden or covered by another canvas or panel is not reached. A press on a slider, and every move
// while it is held, sets the slider's value from the pointer's place along it.
PointerResult pointerDownAt(World& world, int pointerId, Vec2 position);
void pointerMoveTo(World& world, int pointerId, Vec2 position);
PointerResult pointerUpAt(World& world, int pointerId, Vec2 position);

// Once a frame, after the input has been taken in: the mouse's left button and every finger of
// rl::Input go through the screen positions above, so a front end that feeds Input has its taps
// reach the controls the player sees.
void routePointerInput(World& world);

// Whether some pointer holds the object pressed (drawn pressed; an on-screen pedal held down), and
// where that pointer is now.
bool isPressed(const GameObject& object);
std::optional<Vec2> pressPosition(const GameObject& object);

} // namespace rl::ui

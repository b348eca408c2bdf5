#pragma once

#include "rl/Ref.h"

#include <vector>

namespace rl {
class GameObject;
class World;
} // namespace rl

namespace rl::ui {

// What a keyboard or a game controller asks of the menus: move the focus, press the focused control,
// go back.
enum class NavCommand { Up, Down, Left, Right, Next, Previous, Submit, Cancel };

// The control that a keyboard or controller would press, and the commands fed for the next frame.
// The keyboard's keys are read from rl::Input (Tab and Shift+Tab, the arrows, Return, Escape); a
// front end feeds anything else (a controller's D-pad or stick, A and B) with push().
struct FocusState {
    Ref<GameObject> focused;
    bool shown = false;    // drawn once a key or a controller moved it; a pointer press hides it
    bool arrowKeys = true; // the arrows move the focus; off while they drive the bus
    std::vector<NavCommand> pending;

    void push(NavCommand command) { pending.push_back(command); }
};

// The controls the focus can go to: every interactable button or slider, and every button with a
// pointer trigger that is on (a locked level that offers a video), that the pointer reaches at its
// centre, so only what the top panel shows. In reading order: top row first, left to right.
std::vector<GameObject*> focusCandidates(World& world);

// The focused control if it can still take the focus, else null.
GameObject* focusedControl(World& world);

// One command: the first one that moves shows the focus on the first control without moving it;
// the arrows go to the nearest control that way, Next and Previous round the reading order; Submit
// taps the focused control (a slider moves by a tenth of its range with Left and Right); Cancel runs
// the topmost back key (rl/ui/BackKey.h), focus or none.
void navigate(World& world, NavCommand command);

// Once a frame, after the input has been taken in: the keys of this frame, then the pushed commands.
void routeFocusInput(World& world);

} // namespace rl::ui

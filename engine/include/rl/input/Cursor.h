#pragma once

namespace rl {

enum class CursorLockMode { None, Locked, Confined };

// The mouse cursor: locked to the screen centre (a first-person walker looks around with the mouse),
// confined to the window, or free.
struct Cursor {
    CursorLockMode lockState = CursorLockMode::None;
    bool visible = true;
};

} // namespace rl

#pragma once

#include "backends/desktop/EventHandler.h"
#include "rl/input/KeyCode.h"

#include <optional>

namespace backends {

// The keyboard and the mouse as the engine's input: keys by their names (arrows and W-A-S-D drive,
// Escape is the device's back button), the mouse as the pointer (button 0 left, 1 right, 2 middle)
// and a drag with the left button as a finger on the screen, so the orbit camera and the on-screen
// wheel work with a mouse. Positions are in pixels from the bottom-left corner, as the engine counts.
class DesktopInput final : public EventHandler {
public:
    bool handleEvent(const SDL_Event& event, rl::World& world, DesktopWindow& window) override;

    // The engine's key for an SDL key, if the engine has one.
    static std::optional<rl::KeyCode> keyFor(SDL_Keycode key);

    // The finger a left-button drag plays.
    static constexpr int kMouseFinger = 0;

private:
    bool dragging_ = false;
};

} // namespace backends

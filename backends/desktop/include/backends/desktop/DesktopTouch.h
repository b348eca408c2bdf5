#pragma once

#include "backends/desktop/EventHandler.h"

#include <cstdint>
#include <map>

namespace backends {

// Real touch screens, where SDL reports their fingers, as the engine's touches: every finger on its
// own (two thumbs on the pedals and the wheel), at its place on the window in pixels from the
// bottom-left corner. Fingers take ids from 1 up (0 is the mouse's drag), the lowest free one first,
// as a phone numbers them.
class DesktopTouch final : public EventHandler {
public:
    bool handleEvent(const SDL_Event& event, rl::World& world, DesktopWindow& window) override;

    std::size_t fingersDown() const { return fingers_.size(); }

private:
    int idFor(std::int64_t finger);
    std::map<std::int64_t, int> fingers_; // SDL's finger id -> the engine's
};

} // namespace backends

#pragma once

#include <optional>

union SDL_Event;

namespace backends {
class DesktopWindow;
}

namespace app {

// Where a press on an overlay (an ad card, the rating card, the share dialog) ends: the left mouse
// button or a finger let go, in the window's drawable pixels from the top-left corner (the mouse's
// window points scaled, for screens where the two differ). Nothing for any other event.
struct OverlayPoint {
    float x = 0;
    float y = 0;
};
std::optional<OverlayPoint> overlayRelease(const SDL_Event& e, backends::DesktopWindow& window);

} // namespace app

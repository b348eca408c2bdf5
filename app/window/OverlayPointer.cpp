/*
 * Turns a left-button or finger release into drawable pixels with y counted down from the top, so
 * a caller whose layout counts up must flip y.
 */
#include "window/OverlayPointer.h"

#include "backends/desktop/DesktopWindow.h"

#include <SDL.h>

namespace app {

std::optional<OverlayPoint> overlayRelease(const SDL_Event& e, backends::DesktopWindow& window) {
    const auto W = static_cast<float>(window.width());
    const auto H = static_cast<float>(window.height());
    if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(static_cast<SDL_Window*>(window.sdlWindow()), &ww, &wh);
        // A 1280-point window drawn 2560 pixels wide gives 2; a zero size falls back to 1 rather
        // than dividing by it.
        const float sx = ww > 0 ? W / static_cast<float>(ww) : 1.0f;
        const float sy = wh > 0 ? H / static_cast<float>(wh) : 1.0f;
        return OverlayPoint{static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy};
    }
    if (e.type == SDL_FINGERUP) {
        return OverlayPoint{e.tfinger.x * W, e.tfinger.y * H};
    }
    return std::nullopt;
}

} // namespace app

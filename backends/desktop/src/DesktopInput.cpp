/*
 * Passes the keyboard and mouse to the engine's input, with SDL's key codes and window points
 * turned into the engine's own. The left button also acts as a finger: pressing it begins a touch,
 * moving drags it and releasing ends it, with dragging_ keeping begin and end in pairs. Mouse
 * events that SDL makes up from real touches are left alone, or each finger would count twice.
 */
#include "backends/desktop/DesktopInput.h"

#include "backends/desktop/DesktopWindow.h"
#include "rl/Facilities.h"
#include "rl/World.h"

namespace backends {

// Letters and digits are mapped by their distance from the first one, so SDLK_c becomes K::A + 2.
// This needs rl::KeyCode to keep A to Z and Alpha0 to Alpha9 in unbroken order. Keys not listed
// give nullopt and stay open to later handlers.
std::optional<rl::KeyCode> DesktopInput::keyFor(SDL_Keycode key) {
    using K = rl::KeyCode;
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<K>(static_cast<int>(K::A) + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<K>(static_cast<int>(K::Alpha0) + (key - SDLK_0));
    }
    switch (key) {
    case SDLK_SPACE:
        return K::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return K::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return K::Escape;
    case SDLK_BACKSPACE:
        return K::Backspace;
    case SDLK_TAB:
        return K::Tab;
    case SDLK_LSHIFT:
        return K::LeftShift;
    case SDLK_RSHIFT:
        return K::RightShift;
    case SDLK_LCTRL:
        return K::LeftControl;
    case SDLK_RCTRL:
        return K::RightControl;
    case SDLK_LALT:
        return K::LeftAlt;
    case SDLK_RALT:
        return K::RightAlt;
    case SDLK_UP:
        return K::UpArrow;
    case SDLK_DOWN:
        return K::DownArrow;
    case SDLK_LEFT:
        return K::LeftArrow;
    case SDLK_RIGHT:
        return K::RightArrow;
    default:
        return std::nullopt;
    }
}

bool DesktopInput::handleEvent(const SDL_Event& e, rl::World& world, DesktopWindow& window) {
    rl::Input& input = world.facilities().input;
    // SDL counts from the top-left corner in window points; the engine from the bottom-left in pixels.
    auto toScreen = [&](int x, int y) {
        // On a high-density screen, a window of 800x600 points may have 1600x1200 pixels: the
        // point (100, 50) then becomes (200, 1100). A window size of 0 leaves the scale at 1
        // rather than dividing by it.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(static_cast<SDL_Window*>(window.sdlWindow()), &ww, &wh);
        const float sx = ww > 0 ? static_cast<float>(window.width()) / static_cast<float>(ww) : 1.0f;
        const float sy = wh > 0 ? static_cast<float>(window.height()) / static_cast<float>(wh) : 1.0f;
        return rl::Vec2{static_cast<float>(x) * sx,
                        static_cast<float>(window.height()) - static_cast<float>(y) * sy};
    };
    auto mouseButton = [](Uint8 b) {
        return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1;
    };
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Repeats from a held key are swallowed, so the input hears only of the press and the
        // release.
        if (e.key.repeat) {
            return true;
        }
        if (const auto k = keyFor(e.key.keysym.sym)) {
            input.setKey(*k, e.type == SDL_KEYDOWN);
            return true;
        }
        return false;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) {
            return false; // a real finger; touch handling reports it
        }
        input.setMousePosition(toScreen(e.motion.x, e.motion.y));
        if (dragging_) {
            input.moveTouch(kMouseFinger, toScreen(e.motion.x, e.motion.y));
        }
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) {
            return false;
        }
        const int b = mouseButton(e.button.button);
        if (b < 0) {
            return false;
        }
        const rl::Vec2 p = toScreen(e.button.x, e.button.y);
        // The position goes in before the button, so the click is already at its own place when
        // the button changes.
        input.setMousePosition(p);
        input.setMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        if (b == 0) {
            if (e.type == SDL_MOUSEBUTTONDOWN && !dragging_) {
                dragging_ = true;
                input.beginTouch(kMouseFinger, p);
            } else if (e.type == SDL_MOUSEBUTTONUP && dragging_) {
                dragging_ = false;
                input.endTouch(kMouseFinger);
            }
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace backends

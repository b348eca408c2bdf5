/*
 * Turns SDL's finger events into the engine's touches, in pixels from the bottom-left corner.
 * SDL's finger ids can be any 64-bit number, so fingers_ maps each finger that is down to a small
 * id, from touch-down until it lifts.
 */
#include "backends/desktop/DesktopTouch.h"

#include "backends/desktop/DesktopWindow.h"
#include "rl/Facilities.h"
#include "rl/World.h"

#include <algorithm>

namespace backends {

int DesktopTouch::idFor(std::int64_t finger) {
    if (const auto it = fingers_.find(finger); it != fingers_.end()) {
        return it->second;
    }
    // Takes the lowest free id from 1 up: with 1 and 2 down, lifting 1 gives the next finger 1
    // again.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == id; })) {
        ++id;
    }
    fingers_[finger] = id;
    return id;
}

bool DesktopTouch::handleEvent(const SDL_Event& e, rl::World& world, DesktopWindow& window) {
    if (e.type != SDL_FINGERDOWN && e.type != SDL_FINGERMOTION && e.type != SDL_FINGERUP) {
        return false;
    }
    rl::Input& input = world.facilities().input;
    // SDL gives the place as a share of the window from its top-left corner.
    const rl::Vec2 at{std::clamp(e.tfinger.x, 0.0f, 1.0f) * static_cast<float>(window.width()),
                      (1.0f - std::clamp(e.tfinger.y, 0.0f, 1.0f)) * static_cast<float>(window.height())};
    const std::int64_t finger = e.tfinger.fingerId;
    switch (e.type) {
    case SDL_FINGERDOWN:
        input.beginTouch(idFor(finger), at);
        break;
    case SDL_FINGERMOTION:
        // A finger whose start wasn't seen is ignored; looking it up with [] would add it with id
        // 0.
        if (fingers_.count(finger)) {
            input.moveTouch(fingers_[finger], at);
        }
        break;
    default:
        if (const auto it = fingers_.find(finger); it != fingers_.end()) {
            // The touch is moved first so that it ends where the finger lifted.
            input.moveTouch(it->second, at);
            input.endTouch(it->second);
            fingers_.erase(it);
        }
        break;
    }
    return true;
}

} // namespace backends

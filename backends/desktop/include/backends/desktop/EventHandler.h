#pragma once

#include <SDL_events.h>

namespace rl {
class World;
}

namespace backends {

class DesktopWindow;

// Turns some of the window's SDL events into the engine's input (keyboard and mouse, game
// controllers, touch, sensors) or acts on them. The window offers every event to each handler in the
// order they were added, after its own handling of window and quit events; a handler returns true
// when the event was its own, so that later handlers skip it.
class EventHandler {
public:
    virtual ~EventHandler() = default;
    virtual bool handleEvent(const SDL_Event& event, rl::World& world, DesktopWindow& window) = 0;
    // Once a frame, after the events and before the world's frame (continuous devices: held sticks,
    // the accelerometer).
    virtual void beforeFrame(rl::World& /*world*/, DesktopWindow& /*window*/) {}
};

} // namespace backends

#pragma once

namespace rl {
class World;
}

namespace backends {

// Something drawn over the 3D picture (the canvases: menus, HUD, a developer overlay). The window
// calls every pass after the 3D view is drawn, in the order they were added, with the default
// framebuffer bound, the whole window as viewport, depth test off and alpha blending on. A pass may
// change GL state freely; the renderer sets its own again before the next frame.
class UiPass {
public:
    virtual ~UiPass() = default;
    // `width` and `height` are the window's drawable size in pixels.
    virtual void drawUi(const rl::World& world, int width, int height) = 0;
};

} // namespace backends

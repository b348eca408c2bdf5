#pragma once

#include "backends/desktop/UiPainter.h"
#include "backends/desktop/UiPass.h"

namespace backends {

// Draws every screen canvas of the world over the 3D view, in sorting order, as the layout places
// them: panels and buttons (pressed, not interactable, focused), images with their fill, sliders,
// icons and rich text. The sprites are the game's own drawings, by name.
class UiRenderer final : public UiPass {
public:
    UiRenderer();
    ~UiRenderer() override;
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    void drawUi(const rl::World& world, int width, int height) override;

private:
    UiPainter painter_;
};

} // namespace backends

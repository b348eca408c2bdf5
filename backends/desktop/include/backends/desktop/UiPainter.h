#pragma once

#include "rl/Math.h"
#include "rl/ui/Layout.h"

#include <memory>
#include <string>

namespace backends {

// Draws the shapes of the 2D overlay with OpenGL, in pixels from the bottom-left corner: rounded
// panels with a gradient and a border (and a fill share, for bars), the game's icons by name, and rich
// text in DejaVu Sans. Between begin and end, in a UI pass.
class UiPainter {
public:
    UiPainter();
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // False when the overlay can't be drawn (its program failed to build; said once in the log).
    bool begin(int width, int height);
    void end();

    // fillMethod: 0 whole, 1 from the left, 2 from the bottom, 3 round from the top, by `fill` (0..1).
    void rect(const rl::ui::Rect& r, rl::Color top, rl::Color bottom, float radius, rl::Color border = {},
              float borderWidth = 0, float angle = 0, int fillMethod = 0, float fill = 1);
    void icon(const std::string& name, const rl::ui::Rect& r, rl::Color colour, float angle = 0);
    // Text with colour and size markup, wrapped in the box; align 0 left/top, 1 centre, 2 right/bottom.
    void text(const std::string& text, const rl::ui::Rect& r, float pixelSize, rl::Color colour,
              int alignX = 1, int alignY = 1);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace backends

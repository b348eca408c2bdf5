#pragma once

#include "rl/Component.h"
#include "rl/input/Vec2.h"

namespace rl {
template <class T> class ClassBuilder;
struct Screen;
} // namespace rl

namespace rl::ui {

// How a canvas's units map to the screen's pixels, as a phone's canvas scaler does it: one unit a
// pixel, or a layout made for a reference resolution and scaled to the screen. Scaling matches the
// screen's width, its height or a blend of the two (matchWidthOrHeight 0 to 1, on a logarithmic
// scale); Expand scales so that the whole reference resolution fits (the canvas is at least that
// large both ways), Shrink so that the canvas is at most that large.
class CanvasScaler final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1280.0f, 720.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;
    float scaleFactor = 1.0f; // ConstantPixelSize

    // Screen pixels per canvas unit on a screen of this size; always above 0.
    float scaleFor(int screenWidth, int screenHeight) const;

    static void describe(ClassBuilder<CanvasScaler>& c);
};

} // namespace rl::ui

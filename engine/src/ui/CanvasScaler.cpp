/*
 * Registers the scaler's fields and works out how many pixels one canvas unit takes on a screen of
 * a given size.
 */
#include "rl/ui/CanvasScaler.h"

#include "rl/Reflection.h"

#include <algorithm>
#include <cmath>

namespace rl::ui {

void CanvasScaler::describe(ClassBuilder<CanvasScaler>& c) {
    c.enumField("uiScaleMode", &CanvasScaler::uiScaleMode,
                {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}})
        .field("referenceResolution", &CanvasScaler::referenceResolution)
        .enumField("screenMatchMode", &CanvasScaler::screenMatchMode,
                   {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}})
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .field("scaleFactor", &CanvasScaler::scaleFactor);
}

namespace {

bool usable(float v) {
    return std::isfinite(v) && v > 0.0f;
}

} // namespace

float CanvasScaler::scaleFor(int screenWidth, int screenHeight) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) {
        return usable(scaleFactor) ? scaleFactor : 1.0f;
    }
    // A nonsense reference (zero, negative, not a number) or an empty screen draws at one unit a pixel
    // rather than at no size at all.
    if (!usable(referenceResolution.x) || !usable(referenceResolution.y) || screenWidth <= 0 ||
        screenHeight <= 0) {
        return 1.0f;
    }
    // On a 1920x1080 screen with a 960x1080 reference these are 2 and 1, so Expand gives 1 and
    // Shrink gives 2.
    const float sx = static_cast<float>(screenWidth) / referenceResolution.x;
    const float sy = static_cast<float>(screenHeight) / referenceResolution.y;
    switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
        return std::min(sx, sy);
    case ScreenMatchMode::Shrink:
        return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight:
        break;
    }
    const float match = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 0.0f;
    // Blending the logarithms treats doubling and halving as equal and opposite: ratios of 2 and
    // 0.5 at a match of 0.5 give 1, where a plain average would give 1.25. The checks above keep
    // both ratios positive, as log2 needs.
    return std::exp2(std::log2(sx) * (1.0f - match) + std::log2(sy) * match);
}

} // namespace rl::ui

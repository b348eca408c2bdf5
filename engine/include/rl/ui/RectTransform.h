#pragma once

#include "rl/Component.h"
#include "rl/input/Vec2.h"

namespace rl {
template <class T> class ClassBuilder;
}

namespace rl::ui {

// Where a widget sits inside its parent's rectangle, in the canvas's units (reference pixels, y up):
// its anchors are fractions of the parent's rectangle (a point when the two are equal, a stretch
// when they differ), its pivot is the fraction of its own rectangle that the anchored position
// places, and sizeDelta is its size, or for a stretch how much larger than the anchors' span it is.
// A widget without one fills its parent's rectangle.
class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100.0f, 100.0f};
    Vec2 anchoredPosition{0.0f, 0.0f};

    static void describe(ClassBuilder<RectTransform>& c);
};

} // namespace rl::ui

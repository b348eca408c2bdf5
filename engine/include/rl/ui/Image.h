#pragma once

#include "rl/Component.h"
#include "rl/Math.h"

#include <string>

namespace rl {
template <class T> class ClassBuilder;
}

namespace rl::ui {

// A picture on the screen: a sprite (by name), tinted, of which a fill amount in [0, 1] shows (a
// loading bar, a fuel gauge).
class Image final : public Component {
public:
    std::string sprite;
    Color color = Color::white();
    // Whether the picture catches the pointer where it is drawn, so that what lies under it can't be
    // tapped (a dialog's backdrop); off for decoration over controls (a fade).
    bool raycastTarget = true;
    // Which part the fill amount shows: from the left, from the bottom, or round from the top.
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    FillMethod fillMethod = FillMethod::Horizontal;
    // Keep the sprite's own proportions inside the rectangle (an icon) instead of stretching it.
    bool preserveAspect = false;
    // A symbol drawn on the picture, by name ("play", "pause", "horn", "lock", ...): a button's icon,
    // kept apart from the sprite so that a change of look (chosen, not chosen) keeps it. Empty: none.
    std::string icon;

    // Always in [0, 1]: a value outside is clamped, a non-number reads as 0.
    float fillAmount() const { return clampFill(fillAmount_); }
    void setFillAmount(float amount) { fillAmount_ = clampFill(amount); }

    static void describe(ClassBuilder<Image>& c);

private:
    static float clampFill(float v) { return v >= 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f); }
    float fillAmount_ = 1.0f;
};

} // namespace rl::ui

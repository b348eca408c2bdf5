#pragma once

#include "rl/Component.h"
#include "rl/Math.h"

#include <string>
#include <string_view>

namespace rl {
template <class T> class ClassBuilder;
}

namespace rl::ui {

// A label. The text keeps its rich-text markup as the game wrote it ("<color=yellow>Stop</color>
// here"); displayText() is what the player reads.
class Text final : public Component {
public:
    std::string text;
    Color color{0.196f, 0.196f, 0.196f, 1.0f};
    int fontSize = 14;
    // How the lines sit in the text's rectangle: left, centre or right, and top, middle or bottom.
    enum class Anchor {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    Anchor alignment = Anchor::MiddleCenter;
    // A label lets the pointer through to the control it names; a text that should cover what lies
    // under it turns this on.
    bool raycastTarget = false;

    std::string displayText() const;

    static void describe(ClassBuilder<Text>& c);
};

// The text without its rich-text tags (<b>, <i>, <color=...>, <size=...>, <material=...>, <quad ...>
// and their closing tags). Anything else in angle brackets is text and stays.
std::string stripMarkup(std::string_view text);

} // namespace rl::ui

/*
 * Registers the canvas's fields with reflection, pairing each render mode's name with the number
 * that stands for it.
 */
#include "rl/ui/Canvas.h"

#include "rl/Reflection.h"

namespace rl::ui {

void Canvas::describe(ClassBuilder<Canvas>& c) {
    c.enumField("renderMode", &Canvas::renderMode,
                {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}})
        .field("worldCamera", &Canvas::worldCamera)
        .field("sortingOrder", &Canvas::sortingOrder);
}

} // namespace rl::ui

#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/render/Camera.h"

namespace rl {
template <class T> class ClassBuilder;
}

namespace rl::ui {

// The root of a group of widgets and how it is drawn: over the screen, in front of a camera, or as
// a flat thing in the world.
class Canvas final : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera; // ScreenSpaceCamera and WorldSpace
    int sortingOrder = 0;

    static void describe(ClassBuilder<Canvas>& c);
};

} // namespace rl::ui

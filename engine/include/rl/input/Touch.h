#pragma once

#include "rl/input/Vec2.h"

namespace rl {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen during a frame.
struct Touch {
    int fingerId = 0;
    Vec2 position;      // pixels from the bottom-left corner
    Vec2 deltaPosition; // movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

} // namespace rl

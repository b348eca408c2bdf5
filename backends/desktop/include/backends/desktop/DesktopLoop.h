#pragma once

#include <functional>

namespace rl {
class World;
}

namespace backends {

class DesktopWindow;

// Plays the world in the window on its clock until the window is closed or the game quits: events,
// then one world frame (which draws and shows the picture at its end). While the game is in the
// background nothing is drawn and the loop naps between frames. `afterFirstFrame`, when given, is
// called once the first picture is on the screen. Returns the exit code (0).
int runWindowLoop(rl::World& world, DesktopWindow& window, const std::function<void()>& afterFirstFrame = {});

} // namespace backends

#include "backends/desktop/DesktopLoop.h"

#include "backends/desktop/DesktopWindow.h"
#include "rl/Facilities.h"
#include "rl/World.h"

#include <SDL.h>

namespace backends {

int runWindowLoop(rl::World& world, DesktopWindow& window, const std::function<void()>& afterFirstFrame) {
    window.attach(world);
    bool first = true;
    while (!window.closeRequested() && !world.facilities().application.quitRequested()) {
        window.pollEvents();
        if (window.closeRequested()) {
            break;
        }
        const bool background = world.applicationPaused();
        world.frame(); // draws and shows the picture at the end of the frame
        if (first && !background) {
            first = false;
            if (afterFirstFrame) {
                afterFirstFrame();
            }
        }
        if (background) {
            // Nothing is drawn in the background, so nothing waits for the screen: nap instead.
            SDL_Delay(30);
        }
    }
    window.detach();
    return 0;
}

} // namespace backends

#include "rl/Facilities.h"

namespace rl {

void Facilities::FrameSystem::beginFrame(World& world) {
    Facilities& f = world.facilities();
    f.input.beginFrame(world.time().unscaledDeltaTime);
    ui::routePointerInput(world);
    ui::routeFocusInput(world);
    f.audio.advance(world.time());
}

void playerSetsBackground(World& world, bool background) {
    if (world.applicationPaused() != background) {
        world.facilities().input.tell({InputEvent::Kind::Focus, 0, background, 0, 0, 0, {}});
    }
    world.setApplicationPaused(background);
}

} // namespace rl

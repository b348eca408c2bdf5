#include "rl/Facilities.h"

namespace rl {

void Facilities::FrameSystem::beginFrame(World& world) {
    Facilities& f = world.facilities();
    f.input.beginFrame(world.time().unscaledDeltaTime);
    ui::routePointerInput(world);
    ui::routeFocusInput(world);
    f.audio.advance(world.time());
}

} // namespace rl

/*
 * Brings what happens outside the game into the world: menu commands, log lines, slider moves and
 * going to the background are each told to Input as an event and then carried out. At the start of
 * a frame it also turns the collected input into pointer and focus actions.
 */
#include "rl/Facilities.h"

#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/ui/Slider.h"

namespace rl {

void Facilities::FrameSystem::beginFrame(World& world) {
    Facilities& f = world.facilities();
    // Input goes first because both routers below read this frame's state from it.
    f.input.beginFrame(world.time().unscaledDeltaTime);
    ui::routePointerInput(world);
    ui::routeFocusInput(world);
    f.audio.advance(world.time());
}

void pushNavigation(World& world, ui::NavCommand command) {
    world.facilities().input.tell(
        {InputEvent::Kind::Navigate, static_cast<int>(command), false, 0, 0, 0, {}, {}});
    // Only queued here; the command acts when routeFocusInput next runs.
    world.facilities().focus.push(command);
}

void logFromFrontEnd(World& world, LogLevel level, const std::string& text) {
    world.facilities().input.tell(
        {InputEvent::Kind::Note, static_cast<int>(level), false, 0, 0, 0, text, {}});
    logger().write(level, text);
}

bool dragSliderByName(World& world, ui::Slider& slider, float value) {
    // Told before the slider decides, so a drag that it refuses has been told as well.
    world.facilities().input.tell({InputEvent::Kind::Slider,
                                   0,
                                   false,
                                   value,
                                   0,
                                   0,
                                   slider.gameObject() ? slider.gameObject()->path() : "",
                                   {}});
    return slider.drag(value);
}

void playerSetsBackground(World& world, bool background) {
    // Only a change of state is told; repeating the current one isn't.
    if (world.applicationPaused() != background) {
        world.facilities().input.tell({InputEvent::Kind::Background, 0, background, 0, 0, 0, {}, {}});
    }
    world.setApplicationPaused(background);
}

} // namespace rl

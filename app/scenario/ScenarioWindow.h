#pragma once

#include "rl/Math.h"
#include "rl/ui/Focus.h"
#include "scenario/ScenarioScript.h"

#include <filesystem>
#include <optional>
#include <string>

namespace rl {
class World;
}

namespace app {

class GameHost;

// The window a scenario plays in (`sim FILE --window`): it draws every frame of the run and answers
// the window's steps (screenshot, expect pixel, expect region; WindowCommands.cpp). Headless runs
// have none.
class ScenarioWindow {
public:
    virtual ~ScenarioWindow() = default;
    // The run's world is made: draw it from now on (the host's review card, share dialog, clipboard and
    // network are the window's too).
    virtual void attach(GameHost& host, rl::World& world) = 0;
    // Pictures of the world as it is now. Pixel and region coordinates count from the top-left.
    virtual bool screenshot(const std::filesystem::path& file, std::string& error) = 0;
    virtual rl::Color pixel(int x, int y) = 0;
    virtual rl::Color regionMean(int x, int y, int w, int h) = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // A click of the left mouse button at a place in the window (pixels from the top-left), as SDL
    // mouse events that go the way the player's do: the ads overlay, then the devices' input.
    virtual void click(int x, int y) = 0;
    // The left button alone: pressed at a place, the mouse moved there with it held, released there.
    enum class MouseStep { Down, Move, Up };
    virtual void mouse(MouseStep step, int x, int y) = 0;
    // A key pressed and let go, as SDL key events that go the way the player's do (F9, then the
    // dialogs over the game, then the devices' input): "F9", "Tab", "Shift+Tab", "Left", "Right", "Up",
    // "Down", "Return", "Escape". False for a name it doesn't know.
    virtual bool key(const std::string& name) = 0;
    // A controller's focus command, taken by the rating card or the share dialog when one is up (true);
    // false leaves it to the game's menus.
    virtual bool navigate(rl::ui::NavCommand command) = 0;
    // What the window system's clipboard holds, read back from it (whatever clipboard the game has).
    virtual std::string systemClipboard() = 0;
    // The window takes this size (its pictures and the game's screen follow in the next frames).
    virtual void resize(int width, int height) = 0;
    // The sandbox's full-screen ads and consent forms wait for the player's clicks on their buttons,
    // as when a person plays, instead of answering by themselves.
    virtual void playerAnswersAds() = 0;
};

// The steps that need the window: `screenshot PATH`, `mouse-click X Y`, `mouse-down|mouse-move|mouse-up
// X Y`, `window-key KEY`, `window-size W H`, `player-ads`,
// `expect pixel ...`, `expect region ...` and `expect system-clipboard ...`.
bool isWindowStep(const ScenarioStep& step);
// The first window step of a script, if any (a headless run refuses such a script).
const ScenarioStep* firstWindowStep(const ScenarioScript& script);

// "#RRGGBB" or "R,G,B" with 0..255 channels.
std::optional<rl::Color> parseStepColor(const std::string& text);

} // namespace app

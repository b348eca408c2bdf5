#pragma once

#include "scenario/ScenarioRunner.h"

#include <filesystem>
#include <functional>
#include <string>

namespace app {

struct HostOptions;

class GameHost;

struct WindowPlayOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // Once the world is made, before the first scene (a recording starts here); false stops the run
    // with exit code 2.
    std::function<bool(GameHost&)> onWorldMade;
    // After the last frame, before the world goes.
    std::function<void(GameHost&)> onEnd;
};

// "WxH" as a window size (each side from 64 to 16384); false when the text isn't one.
bool parseWindowSize(const std::string& text, int& width, int& height);

// Plays the game in a window on the real clock from the first scene until the window is closed or the
// game quits. Exit code 2, at once and with one line on standard error, when there is no display.
int playInWindow(const HostOptions& host, const WindowPlayOptions& window);

// Plays a scenario in a window on the scenario's virtual clock, frames as fast as they draw.
int simInWindow(const std::filesystem::path& file, RunnerOptions options);

} // namespace app

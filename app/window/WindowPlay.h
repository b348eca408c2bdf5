#pragma once

#include "scenario/ScenarioRunner.h"

#include <chrono>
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
    // When the program started, for the log line that says how long the first picture took.
    std::chrono::steady_clock::time_point launched = std::chrono::steady_clock::now();
};

// Plays the game in a window on the real clock from the first scene until the window is closed or the
// game quits. Exit code 2, at once and with one line on standard error, when there is no display.
int playInWindow(const HostOptions& host, const WindowPlayOptions& window);

// Plays a scenario in a window on the scenario's virtual clock, frames as fast as they draw.
int simInWindow(const std::filesystem::path& file, RunnerOptions options);

} // namespace app

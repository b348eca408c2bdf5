#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace app {

struct AutoplayOptions {
    bool career = true; // the career track, else the free-mode track
    int level = 1;      // as the player sees it: 1 to 20
    bool breakRules = false;
    std::uint64_t seed = 1;
    std::filesystem::path dataDir;    // the save folder of the run
    std::filesystem::path contentDir; // scenes and levels
    std::filesystem::path adsSandbox; // the sandbox ads settings file; empty: the content's own
    double timeLimitSeconds = 300;    // of game time
    std::ostream* out = nullptr;      // the timeline
    // Where to journal the drive for `routeline replay`; empty: no recording. A recorded drive is
    // started with taps on the skip, start and engine buttons, and the autopilot drives through the
    // input axes, so that the recording holds all of it.
    std::filesystem::path recordTo;
    // Start from the first scene and go through the privacy notice and the menus by taps, as a player
    // does, instead of straight in the driving scene.
    bool fromStart = false;
};

// Plays one level headless with the autopilot at the wheel, as a player would start it: the intro and
// briefing skipped, the engine started. Prints the log as it goes, one line per route point reached,
// the driver's banners and the result. Exit codes: 0 the level was completed, 1 it failed or ran out
// of time (or the driving scene could not be built), 2 the options are wrong.
int runAutoplay(const AutoplayOptions& options);

} // namespace app

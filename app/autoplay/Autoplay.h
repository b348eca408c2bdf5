#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace app {

enum class AutoplayTrack { career, freeMode, freeDrive };

struct AutoplayOptions {
    bool career = true; // the career track, else the free-mode track (unless freeDrive)
    bool freeDrive = false;
    int level = 1; // as the player sees it: 1 to 20 (free drive: the start, 1 to 4, by season)
    bool breakRules = false;
    std::uint64_t seed = 1;
    std::filesystem::path dataDir;    // the save folder of the run
    bool throwawaySaves = false;      // the folder is a fresh temporary one (HostOptions::throwawaySaves)
    std::filesystem::path contentDir; // scenes and levels
    std::filesystem::path adsSandbox; // the sandbox ads settings file; empty: the content's own
    double timeLimitSeconds = 900;    // of game time
    double freeDriveSeconds = 60;     // how long free drive is driven
    bool summary = false;             // end with one "summary:" line of figures
    std::string remoteConfig;         // the remote configuration's source; empty: the content's own
    std::string probeUrl;             // where reachability probes go; empty: as the settings say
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
// the driver's banners and the result. Free drive is driven once round its tour for a minute. A level
// with no route point is refused at once. Exit codes: 0 the level was completed (free drive: driven
// without a crash), 1 it failed, ran out of time or can't be played, 2 the options are wrong.
int runAutoplay(const AutoplayOptions& options);

} // namespace app

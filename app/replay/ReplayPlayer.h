#pragma once

#include "replay/ReplayFile.h"

#include <filesystem>
#include <iosfwd>
#include <string>

namespace rl {
class World;
}

namespace app {

struct ReplayOptions {
    // The content folder to play against; empty: the one the recording names, else the game's own.
    std::filesystem::path contentDir;
    const char* argv0 = nullptr;
    std::ostream* out = nullptr; // the timeline as it goes, and the verdict
};

// Plays a recording headless, frame by frame with its frame times and input, in a save folder of its
// own that starts from the recorded saves, and compares what it comes to with what the recording came
// to. Exit codes: 0 the same outcome (or, for a recording cut short, played to its last frame), 1 the
// run went another way (what differs is printed), 2 the file or the content can't be played.
int runReplayFile(const std::filesystem::path& file, const ReplayOptions& options);
int playReplay(const Replay& replay, const std::string& name, const ReplayOptions& options);

// Feeds one journaled event to the world: input to Input, presses to the control at the recorded path,
// trips to the background to the world. False, with `problem`, when the world has no such control now.
bool feedRecorded(rl::World& world, const rl::InputEvent& event, std::string& problem);

} // namespace app

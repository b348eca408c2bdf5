#pragma once

#include "rl/input/InputEvent.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace app {

// A recording of one run of the game: what determines it (the game's version, seed, content, saves and
// settings it started from), then frame by frame the real time each frame lasted and the input fed
// before it and during it, then what the run came to (its log and its saves). The text format is in
// docs/replay.md; kReplayVersion is the version of that format this build writes and reads.
inline constexpr int kReplayVersion = 1;
inline constexpr std::string_view kReplayMagic = "routeline-replay";

using SavedValue = std::variant<std::int32_t, float, std::string>;
using SavedKeys = std::vector<std::pair<std::string, SavedValue>>;

// An event fed while a frame ran, after `step` of the frame's physics steps had begun (fed back at the
// end of that step, or before the first when 0), or late in the frame (after its per-frame calls: fed
// back at its end).
struct StepEvent {
    static constexpr int kLate = -1;
    int step = 0;
    rl::InputEvent event;
    bool operator==(const StepEvent&) const = default;
};

struct ReplayFrame {
    double seconds = 0;                 // real seconds the frame lasted
    std::vector<rl::InputEvent> before; // fed before the frame
    std::vector<StepEvent> during;      // fed while the frame ran
    std::optional<std::uint64_t> sync;  // the world's digest at the frame's end, every so many frames
};

struct ReplayOutcome {
    std::uint64_t objects = 0;   // objects in the world at the end
    std::uint64_t worldHash = 0; // their digest: which are active, where they are
    std::uint64_t logLines = 0;
    std::uint64_t logHash = 0; // of the log lines, with their frames and levels
    SavedKeys saved;
};

struct Replay {
    std::string game; // the version of the game that recorded it
    std::uint64_t seed = 1;
    std::string contentDir; // where the content was when it was recorded
    std::uint64_t contentHash = 0;
    std::string startScene; // empty: the first scene
    int memory = 0;         // the device's memory in megabytes, as the run saw it
    int screenWidth = 1280, screenHeight = 720;
    std::vector<std::pair<std::string, std::string>> statics; // play selection fields, as text
    SavedKeys saved;                                          // the saves it started from
    std::optional<std::string> adsSandbox;                    // the sandbox ads settings, when given
    std::string remoteConfig;                                 // an address, when one was given
    std::optional<std::string> remoteConfigText;              // the configuration file's text, when given
    std::vector<ReplayFrame> frames;
    // Present only when the recording was closed properly (its end line).
    std::optional<ReplayOutcome> outcome;
};

// The pieces of a file, as the recorder writes them one after the other.
std::string formatReplayHeader(const Replay& replay);
std::string formatReplayFrame(const ReplayFrame& frame);
std::string formatReplayEnd(std::size_t frames, const ReplayOutcome& outcome);
// The last line: the checksum of everything before it.
std::string formatReplayChecksum(std::uint64_t hashOfTheRest);

// A whole file at once: header, frames, and for a closed recording its end, outcome and checksum.
std::string formatReplay(const Replay& replay);

// Reads a whole recording. On failure, none and `error` says what is wrong ("line 12: ...").
std::optional<Replay> parseReplay(std::string_view text, std::string& error);
// The same from a file; the error names the file.
std::optional<Replay> readReplayFile(const std::filesystem::path& file, std::string& error);

// FNV-1a, 64 bits: the file's checksum, the log's and the content's fingerprints.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325ull);
// Every file under a content folder, by relative path and bytes, in path order.
std::uint64_t contentFingerprint(const std::filesystem::path& dir);
std::string hex64(std::uint64_t value);

} // namespace app

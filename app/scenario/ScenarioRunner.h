#pragma once

#include "scenario/ScenarioScript.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace app {

class GameHost;
class ScenarioWindow;

struct RunnerOptions {
    std::filesystem::path dataDir;    // the save folder of the run
    bool throwawaySaves = false;      // the folder is a fresh temporary one (HostOptions::throwawaySaves)
    std::filesystem::path contentDir; // scenes and levels
    std::ostream* out = nullptr;      // the log as it goes, and the verdict
    std::filesystem::path adsSandbox; // the sandbox ads settings file; empty: the content's own
    // Where to journal the run for `routeline replay` (docs/replay.md); empty: no recording. A recorded
    // script may set saves, the play selection, the seed, the memory and files before its start, and
    // after it only do what a player does (keys, axes, taps, sliders, the background, waits) and expect.
    std::filesystem::path recordTo;
    ScenarioWindow* window = nullptr; // draws the run and answers the window steps; null headless
    std::string probeUrl;             // where reachability probes go; empty: as the settings say
    // From the command line; a script's own line (remote-config, content, seed, ads-file) wins, and
    // the run says so.
    std::string remoteConfig;  // the remote configuration's source
    bool contentGiven = false; // contentDir was named on the command line
    std::optional<std::uint64_t> seed;
};

// Plays a scenario headless against the real game. Exit codes: 0 every expectation held, 1 one failed
// (or a step could not be done: a control that isn't there to tap), 2 the script or an input is wrong.
class ScenarioRunner {
public:
    explicit ScenarioRunner(RunnerOptions options);
    ~ScenarioRunner();

    int run(const ScenarioScript& script);

private:
    struct State;
    RunnerOptions options_;
    std::unique_ptr<State> state_;
};

// Reads and plays a scenario file; prints script errors as "file:line: message".
int runScenarioFile(const std::filesystem::path& file, const RunnerOptions& options);

} // namespace app

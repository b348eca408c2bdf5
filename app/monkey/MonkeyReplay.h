#pragma once

#include "monkey/Monkey.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// A scenario as the monkey plays it: the lines up to the first "start" set the game up, every later
// line is one event, checked after it is played.
struct MonkeyScenario {
    std::vector<std::string> setup;
    std::vector<std::string> events;
};

// Reads a scenario file (comments and blank lines left out); none, with `why` saying what is wrong,
// when it can't be read or has no "start" line.
std::optional<MonkeyScenario> readMonkeyScenario(const std::filesystem::path& file, std::string& why);

// What a scenario played with the invariants came to: the event where one broke (0: the start) and
// what broke, or an empty `broken` when every one held.
struct MonkeyOutcome {
    std::int64_t event = 0;
    std::string broken;
    std::string state; // the game's state when it broke
};

// Plays `options.play` with the invariants checked after every event; exit codes as runMonkey's.
int playMonkeyScenario(const MonkeyOptions& options);

// Cuts `options.play` down to the fewest events that still break the same invariant (each try played
// by a fresh copy of the game, as `routeline monkey --play` would) and writes them to
// `options.replayOut` (default: beside the scenario, ending in ".min.scn"). Exit 0 when it wrote a
// shorter scenario, 1 when the scenario holds every invariant, 2 when it can't be read.
int shrinkMonkeyScenario(const MonkeyOptions& options);

} // namespace app

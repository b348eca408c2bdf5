#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace app {

struct MonkeyOptions {
    std::uint64_t seed = 1;
    std::int64_t events = 1000;
    std::string scene;                // start straight in this scene; empty: the first scene
    std::filesystem::path dataDir;    // the save folder of the run
    std::filesystem::path contentDir; // scenes and levels
    std::filesystem::path adsSandbox; // the sandbox ads settings; empty: the content's own
    std::filesystem::path replayOut;  // where a failing run's scenario goes; empty: beside the data
    // Instead of random events, the lines of this scenario (one the monkey wrote, say), with the
    // invariants checked after each.
    std::filesystem::path play;
    // With `play`: cut the scenario down to the fewest lines that still break the same invariant,
    // written to `replayOut` (or beside `play`).
    bool shrink = false;
    std::ostream* out = nullptr;
    bool verbose = false; // the game's log and each event as they go
};

// Plays the game headless as a monkey would: taps random controls that are drawn and can be pressed,
// presses keys and moves the axes, sends the game to the background and back, turns the network and
// the sandbox's fill up and down, and lets time pass; after every event it checks that the game is
// still sound (see docs/reliability.md). Every event is a line of the scenario language, so a broken
// run is written out as a scenario that plays it again. Exit 0 when every invariant held, 1 when one
// broke (with the seed, the event and the scenario), 2 for a wrong option or a scenario that can't be
// read.
int runMonkey(const MonkeyOptions& options);

} // namespace app

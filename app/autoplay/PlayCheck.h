#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace app {

struct PlayCheckOptions {
    std::filesystem::path executable; // this program, run once per level
    std::filesystem::path contentDir;
    int jobs = 2;                // levels played side by side
    std::string only;            // "career", "free" or "drive": just that track; empty: everything
    std::ostream* out = nullptr; // the table
};

// Plays every level of both tracks with the autopilot, once keeping the rules and once breaking them,
// and free drive from each of its starts, each in a process of its own, `jobs` at a time. Prints one
// line per level: track, number, the result of each run, simulated time, distance driven, stops,
// passengers and rules. A level falls short when it isn't completed keeping the rules, when breaking
// them doesn't fail it with the verdict of a broken rule, or when free drive can't be driven. Returns
// 0 when every level holds, 1 when any falls short.
int runPlayCheck(const PlayCheckOptions& options);

} // namespace app

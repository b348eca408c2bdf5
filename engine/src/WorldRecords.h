#pragma once

// What the world keeps for each running routine and each delayed call; shared by the files that make
// up the world.

#include "rl/Reflection.h"
#include "rl/World.h"

namespace rl {

// Waits compare times with a little slack, so that a wait of exactly N frames' worth of time is not
// missed by a rounding error of the sum of frame times.
inline constexpr double kTimeSlack = 1e-6;

struct World::InvokeRecord {
    std::uint64_t seq = 0;
    Component* owner = nullptr;
    std::string operation;
    const OperationInfo* info = nullptr;
    double due = 0;
    double period = -1;
    bool cancelled = false;
};

} // namespace rl

#pragma once

// What the world keeps for each running routine and each delayed call; shared by the files that make
// up the world.

#include "rl/Reflection.h"
#include "rl/World.h"

namespace rl {

// Waits compare times with a little slack, so that a wait of exactly N frames' worth of time is not
// missed by a rounding error of the sum of frame times.
inline constexpr double kTimeSlack = 1e-6;

struct World::RoutineRecord {
    RoutineId id = 0;
    Component* owner = nullptr;
    Routine::Handle handle{};
    RoutineWait::Kind kind = RoutineWait::Kind::None; // copied from the promise at each wait
    RoutineId other = 0;
    double deadline = 0;
    std::int64_t readyFrame = 0;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
    bool fixedStepSeen = false;
};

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

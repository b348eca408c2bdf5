#pragma once

#include <cstdint>

namespace rl {

// The frame times of a world, as components read them. The world advances them once per frame.
struct Time {
    // One process-wide scale for game time; every write replaces the last. 0 freezes scaled time.
    float timeScale = 1.0f;

    float deltaTime = 0.0f;         // scaled seconds of this frame
    float unscaledDeltaTime = 0.0f; // real seconds of this frame
    float smoothDeltaTime = 0.0f;   // scaled, smoothed over recent frames
    double time = 0.0;              // scaled seconds since start, at the start of this frame
    double unscaledTime = 0.0;      // real seconds since start
    std::int64_t frameCount = 0;    // frames begun since start
    float fixedDeltaTime = 0.02f;   // the physics step, in scaled seconds
    double fixedTime = 0.0;         // scaled time of the physics step being run
    float maximumDeltaTime =
        1.0f / 3.0f; // a long frame is cut to this, so physics catches up in bounded work
};

} // namespace rl

#pragma once

#include <chrono>
#include <cstdint>

namespace rl {

// Where a world's frames get their real duration from.
class Clock {
public:
    virtual ~Clock() = default;
    // Real seconds since the previous frame (the first call: since the clock was made or reset).
    virtual double nextFrameSeconds() = 0;
};

// Headless runs: every frame lasts exactly the same, so runs repeat byte for byte. Time is counted in
// integer ticks of the frame time to keep long runs free of drift.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double frameSeconds = 1.0 / 60.0) : frameSeconds_(frameSeconds) {}
    double nextFrameSeconds() override { return frameSeconds_; }
    void setFrameSeconds(double seconds) { frameSeconds_ = seconds; }
    double frameSeconds() const { return frameSeconds_; }

private:
    double frameSeconds_;
};

// The desktop: frames last as long as they really do.
class RealClock final : public Clock {
public:
    RealClock() : last_(std::chrono::steady_clock::now()) {}
    double nextFrameSeconds() override {
        const auto now = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        return s;
    }

private:
    std::chrono::steady_clock::time_point last_;
};

} // namespace rl

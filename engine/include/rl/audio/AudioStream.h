#pragma once

#include <cstddef>
#include <deque>
#include <mutex>

namespace rl {

// The samples the mixer has made and the sound device has not played yet: the main thread pushes a
// frame's worth after every frame, the device's own thread pulls what it needs when it needs it. The
// stream holds at most `capacity` samples; past that the oldest go, so that a device that stopped
// pulling (a paused window) never leaves the game seconds behind its sound.
class AudioStream {
public:
    explicit AudioStream(std::size_t capacity) : capacity_(capacity) {}

    void push(const float* samples, std::size_t count);
    // Fills `out` with the oldest samples, and with silence where there are too few. Returns how many
    // were real samples.
    std::size_t pull(float* out, std::size_t count);
    std::size_t available() const;
    void clear();

    // Samples pulled that had to be silence because the stream ran dry, and samples dropped because it
    // overflowed, since the start.
    std::size_t underruns() const;
    std::size_t dropped() const;

private:
    mutable std::mutex mutex_;
    std::deque<float> samples_;
    std::size_t capacity_;
    std::size_t underruns_ = 0;
    std::size_t dropped_ = 0;
};

} // namespace rl

/*
 * A bounded first-in, first-out queue of samples whose methods all take one mutex, so the pushing
 * and pulling sides can run on different threads.
 */
#include "rl/audio/AudioStream.h"

#include <algorithm>

namespace rl {

void AudioStream::push(const float* samples, std::size_t count) {
    const std::lock_guard lock(mutex_);
    samples_.insert(samples_.end(), samples, samples + count);
    // Overflow drops the oldest samples, which bounds the delay: with capacity 4 and 3 held,
    // pushing 2 drops 1.
    if (samples_.size() > capacity_) {
        const std::size_t over = samples_.size() - capacity_;
        samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(over));
        dropped_ += over;
    }
}

std::size_t AudioStream::pull(float* out, std::size_t count) {
    const std::lock_guard lock(mutex_);
    const std::size_t real = std::min(count, samples_.size());
    std::copy_n(samples_.begin(), real, out);
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(real));
    // A shortage is filled with silence, so out is written in full; the return value counts only
    // real samples.
    std::fill(out + real, out + count, 0.0f);
    underruns_ += count - real;
    return real;
}

std::size_t AudioStream::available() const {
    const std::lock_guard lock(mutex_);
    return samples_.size();
}

void AudioStream::clear() {
    const std::lock_guard lock(mutex_);
    samples_.clear();
}

std::size_t AudioStream::underruns() const {
    const std::lock_guard lock(mutex_);
    return underruns_;
}

std::size_t AudioStream::dropped() const {
    const std::lock_guard lock(mutex_);
    return dropped_;
}

} // namespace rl

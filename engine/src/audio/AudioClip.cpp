/*
 * Holds sound samples that are either given up front or made on first request; the length comes
 * from the count alone, so asking for it makes nothing.
 */
#include "rl/audio/AudioClip.h"

namespace rl {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : Asset(std::move(name)), samples_(std::move(samples)), count_(samples_.size()),
      sampleRate_(sampleRate > 0 ? sampleRate : kSampleRate) {}

AudioClip::AudioClip(std::string name, std::size_t sampleCount, std::function<std::vector<float>()> make,
                     int sampleRate)
    : Asset(std::move(name)), make_(std::move(make)), count_(sampleCount),
      sampleRate_(sampleRate > 0 ? sampleRate : kSampleRate) {}

const std::vector<float>& AudioClip::samples() const {
    // Concurrent first callers wait here until one of them has made the samples.
    std::call_once(made_, [this] {
        if (make_) {
            samples_ = make_();
            // Cuts or zero-pads the result to the count that length() has already reported.
            samples_.resize(count_);
            make_ = nullptr;
        }
    });
    return samples_;
}

float AudioClip::length() const {
    return static_cast<float>(static_cast<double>(count_) / sampleRate_);
}

} // namespace rl

#include "rl/audio/AudioClip.h"

namespace rl {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : Asset(std::move(name)), samples_(std::move(samples)),
      sampleRate_(sampleRate > 0 ? sampleRate : kSampleRate) {}

float AudioClip::length() const {
    return static_cast<float>(static_cast<double>(samples_.size()) / sampleRate_);
}

} // namespace rl

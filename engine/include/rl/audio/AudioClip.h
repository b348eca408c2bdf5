#pragma once

#include "rl/resources/Asset.h"

#include <cstddef>
#include <string>
#include <vector>

namespace rl {

// A sound: mono PCM samples in [-1, 1] at a fixed rate. The game synthesises its clips at start-up
// (see Synth.h) and registers them as resources.
class AudioClip final : public Asset {
public:
    static constexpr const char* kAssetClass = "AudioClip";
    static constexpr int kSampleRate = 44100;

    AudioClip() = default;
    AudioClip(std::string name, std::vector<float> samples, int sampleRate = kSampleRate);

    const std::vector<float>& samples() const { return samples_; }
    int frequency() const { return sampleRate_; }
    int channels() const { return 1; }
    std::size_t sampleCount() const { return samples_.size(); }
    // Seconds.
    float length() const;

private:
    std::vector<float> samples_;
    int sampleRate_ = kSampleRate;
};

} // namespace rl

#pragma once

#include "rl/resources/Asset.h"

#include <cstddef>
#include <functional>
#include <mutex>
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
    // A clip whose samples are made when first asked for, its length known at once: the game makes its
    // sounds at start-up, and a headless run, which times its sounds but mixes none, never pays for
    // making them. `make` gives `sampleCount` samples (more are cut, fewer made up with silence).
    AudioClip(std::string name, std::size_t sampleCount, std::function<std::vector<float>()> make,
              int sampleRate = kSampleRate);

    // Made the first time they are asked for, on whichever thread asks (the audio device's may).
    const std::vector<float>& samples() const;
    int frequency() const { return sampleRate_; }
    int channels() const { return 1; }
    std::size_t sampleCount() const { return count_; }
    // Seconds.
    float length() const;

private:
    mutable std::vector<float> samples_;
    mutable std::function<std::vector<float>()> make_;
    mutable std::once_flag made_;
    std::size_t count_ = 0;
    int sampleRate_ = kSampleRate;
};

} // namespace rl

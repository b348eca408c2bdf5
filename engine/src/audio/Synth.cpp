#include "rl/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace rl::synth {

namespace {

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kFade = 0.005; // seconds of fade at each end

std::size_t sampleCount(float seconds) {
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        return 0;
    }
    return static_cast<std::size_t>(std::llround(static_cast<double>(seconds) * kRate));
}

double level(float amplitude) {
    return std::clamp(static_cast<double>(amplitude), 0.0, 1.0);
}

// 0 to 1 over the first and last few milliseconds.
double fade(std::size_t i, std::size_t n) {
    const double fadeSamples = kFade * kRate;
    const double fromStart = static_cast<double>(i) / fadeSamples;
    const double fromEnd = static_cast<double>(n - 1 - i) / fadeSamples;
    return std::min({1.0, fromStart, fromEnd});
}

// A small generator of its own, so that noise is the same on every platform and standard library.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    double next() { // in [-1, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

// The clip's samples are worked out when first asked for (AudioClip), from a copy of the wave.
template <class F>
std::shared_ptr<AudioClip> make(std::string name, std::size_t n, double amplitude, F wave) {
    return std::make_shared<AudioClip>(std::move(name), n, [n, amplitude, wave]() mutable {
        std::vector<float> samples(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double v = amplitude * fade(i, n) * wave(i, static_cast<double>(i) / kRate);
            samples[i] = static_cast<float>(std::clamp(v, -1.0, 1.0));
        }
        return samples;
    });
}

} // namespace

std::shared_ptr<AudioClip> tone(std::string name, float frequencyHz, float seconds, float amplitude) {
    const double f = frequencyHz;
    return make(std::move(name), sampleCount(seconds), level(amplitude),
                [f](std::size_t, double t) { return std::sin(kTwoPi * f * t); });
}

std::shared_ptr<AudioClip> sweep(std::string name, float fromHz, float toHz, float seconds, float amplitude) {
    const double f0 = fromHz;
    const double rate = (static_cast<double>(toHz) - f0) / std::max(static_cast<double>(seconds), 1e-9);
    // Phase of a linear chirp: 2 pi (f0 t + rate t^2 / 2).
    return make(std::move(name), sampleCount(seconds), level(amplitude), [f0, rate](std::size_t, double t) {
        return std::sin(kTwoPi * (f0 * t + 0.5 * rate * t * t));
    });
}

std::shared_ptr<AudioClip> noiseBurst(std::string name, float seconds, float amplitude, std::uint32_t seed) {
    Noise noise(seed);
    const double decay = 5.0 / std::max(static_cast<double>(seconds), 1e-9); // about -43 dB at the end
    return make(
        std::move(name), sampleCount(seconds), level(amplitude),
        [noise, decay](std::size_t, double t) mutable { return noise.next() * std::exp(-decay * t); });
}

std::shared_ptr<AudioClip> horn(std::string name, float fundamentalHz, float seconds,
                                std::vector<float> harmonics, float amplitude) {
    if (harmonics.empty()) {
        harmonics = {1.0f / 2, 1.0f / 3, 1.0f / 4, 1.0f / 5, 1.0f / 6};
    }
    double total = 1.0;
    for (const float h : harmonics) {
        total += std::abs(static_cast<double>(h));
    }
    const double f = fundamentalHz;
    return make(std::move(name), sampleCount(seconds), level(amplitude) / total,
                [f, harmonics](std::size_t, double t) {
                    double v = std::sin(kTwoPi * f * t);
                    for (std::size_t k = 0; k < harmonics.size(); ++k) {
                        v += static_cast<double>(harmonics[k]) *
                             std::sin(kTwoPi * f * static_cast<double>(k + 2) * t);
                    }
                    return v;
                });
}

std::shared_ptr<AudioClip> engineHum(std::string name, float firingHz, float seconds, float amplitude,
                                     std::uint32_t seed) {
    const double f = std::max(static_cast<double>(firingHz), 1.0);
    // Whole pairs of firing cycles, as the hum's lowest partial runs at half the firing rate.
    const double cycles = 2.0 * std::max(1.0, std::round(static_cast<double>(seconds) * f / 2.0));
    const auto n = static_cast<std::size_t>(std::llround(cycles / f * kRate));
    const double peak = level(amplitude);
    return std::make_shared<AudioClip>(std::move(name), n, [n, f, peak, seed] {
        Noise noise(seed);
        double rumble = 0.0;
        std::vector<float> samples(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double phase = kTwoPi * f * t;
            const double throb = 0.75 + 0.25 * std::sin(phase);
            rumble += 0.02 * (noise.next() - rumble); // a gently low-passed noise
            const double v =
                throb * (0.55 * std::sin(phase / 2) + 0.3 * std::sin(phase) + 0.15 * std::sin(2 * phase)) +
                rumble;
            samples[i] = static_cast<float>(std::clamp(peak * v, -1.0, 1.0));
        }
        // No fade: the hum loops, and whole cycles join without a step (the rumble is small).
        return samples;
    });
}

} // namespace rl::synth

/*
 * Checks the generated clips by their properties and not against stored reference data. Each table
 * row holds a factory, so a test can make the same clip twice and compare, and the shared tests
 * run over each row; the rest take up pitch, seeds, empty lengths and looping on their own.
 */
#include "rl/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

struct SynthCase {
    const char* name;
    std::function<std::shared_ptr<rl::AudioClip>()> make;
    float seconds;
};

class Synth : public ::testing::TestWithParam<SynthCase> {};

TEST_P(Synth, SameParametersSameSamples) {
    const auto a = GetParam().make();
    const auto b = GetParam().make();
    EXPECT_EQ(a->samples(), b->samples());
}

// The samples are made when first asked for: the length is known before, the count matches after, and
// two threads asking at once (the game's and the audio device's) get the one set.
TEST_P(Synth, MadeOnceWhenFirstAskedFor) {
    const auto clip = GetParam().make();
    // Taken before samples() is called, so it checks the count promised in advance.
    const std::size_t count = clip->sampleCount();
    EXPECT_NEAR(clip->length(), GetParam().seconds, 0.02f);
    // Addresses, not contents: equal pointers show that both threads got one set. Each thread
    // writes its own element and join() comes before the read, so the test itself has no race.
    const std::vector<float>* seen[2] = {nullptr, nullptr};
    std::thread other([&] { seen[1] = &clip->samples(); });
    seen[0] = &clip->samples();
    other.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(clip->samples().size(), count);
    EXPECT_EQ(clip->samples(), GetParam().make()->samples());
}

TEST_P(Synth, LengthAndLevelAsAsked) {
    const auto clip = GetParam().make();
    EXPECT_NEAR(clip->length(), GetParam().seconds, 0.02f);
    EXPECT_EQ(clip->frequency(), 44100);
    float peak = 0;
    for (const float s : clip->samples()) {
        peak = std::max(peak, std::abs(s));
    }
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 0.5f + 1e-6f);
}

const SynthCase kSynthCases[] = {
    {"Tone", [] { return rl::synth::tone("t", 440.0f, 0.25f); }, 0.25f},
    {"Sweep", [] { return rl::synth::sweep("s", 300.0f, 1200.0f, 0.4f); }, 0.4f},
    {"Noise", [] { return rl::synth::noiseBurst("n", 0.1f, 0.5f, 7); }, 0.1f},
    {"Horn", [] { return rl::synth::horn("h", 220.0f, 0.6f); }, 0.6f},
    {"HornWithHarmonics",
     [] {
         return rl::synth::horn("h2", 311.0f, 0.5f, {0.8f, 0.2f});
     },
     0.5f},
    {"EngineHum", [] { return rl::synth::engineHum("e", 40.0f, 1.0f); }, 1.0f},
};
INSTANTIATE_TEST_SUITE_P(Clips, Synth, ::testing::ValuesIn(kSynthCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SynthTone, HasItsPitch) {
    const auto clip = rl::synth::tone("a", 440.0f, 1.0f);
    int crossings = 0;
    const auto& s = clip->samples();
    for (std::size_t i = 1; i < s.size(); ++i) {
        crossings += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
    }
    // A tone crosses zero twice a cycle: 2 * 440 over one second is 880, with 2 to spare for the
    // ends.
    EXPECT_NEAR(crossings, 880, 2);
}

TEST(SynthNoise, SeedChangesTheNoise) {
    EXPECT_NE(rl::synth::noiseBurst("a", 0.1f, 0.5f, 1)->samples(),
              rl::synth::noiseBurst("b", 0.1f, 0.5f, 2)->samples());
}

TEST(SynthEdges, NoLengthGivesAnEmptyClip) {
    EXPECT_EQ(rl::synth::tone("z", 440.0f, 0.0f)->sampleCount(), 0u);
    EXPECT_EQ(rl::synth::tone("n", 440.0f, -1.0f)->sampleCount(), 0u);
    // NaN compares false with everything, so a plain "seconds <= 0" test would let it through.
    EXPECT_EQ(rl::synth::tone("nan", 440.0f, std::nanf(""))->sampleCount(), 0u);
}

TEST(SynthEngineHum, LoopsOnWholeCycles) {
    // 40 firings a second over about 1 s: whole pairs of cycles, so the loop point meets itself.
    const auto clip = rl::synth::engineHum("e", 40.0f, 1.03f);
    // One cycle is 44100 / 40 = 1102.5 samples, so a whole sample count needs cycles in pairs of
    // 2205 samples. The 1.03 s asked for is 41.2 cycles, so the length has to give way.
    const double cycles = static_cast<double>(clip->sampleCount()) * 40.0 / 44100.0;
    EXPECT_NEAR(std::fmod(cycles, 2.0), 0.0, 1e-6);
}

} // namespace

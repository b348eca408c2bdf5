#include "rl/audio/AudioMixer.h"

#include "FacilityTest.h"
#include "rl/Clock.h"
#include "rl/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace factest;

namespace {

// A constant clip: every sample the same value, so a mix's level reads directly.
std::shared_ptr<rl::AudioClip> level(const std::string& name, float value, float seconds) {
    return std::make_shared<rl::AudioClip>(
        name, std::vector<float>(static_cast<std::size_t>(seconds * rl::AudioClip::kSampleRate), value));
}

// A ramp 0, 1/n, 2/n, ...: which sample of the clip plays shows where the mixer reads.
std::shared_ptr<rl::AudioClip> ramp(const std::string& name, std::size_t n) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<float>(i) / static_cast<float>(n);
    }
    return std::make_shared<rl::AudioClip>(name, std::move(s));
}

// Frames that alternate between two lengths, as a real clock's do.
class UnevenClock final : public rl::Clock {
public:
    double nextFrameSeconds() override { return (odd_ = !odd_) ? 1.0 / 50.0 : 1.0 / 75.0; }

private:
    bool odd_ = false;
};

// A world with a mono mixer at the clips' own rate, and a source on an object of its own.
class MixerTest : public ::testing::Test {
protected:
    explicit MixerTest(std::unique_ptr<rl::Clock> clock = nullptr) : world(options(std::move(clock))) {
        world.addSystem(&mixer);
        source = add("Source");
    }
    static rl::WorldOptions options(std::unique_ptr<rl::Clock> clock) {
        rl::WorldOptions o;
        if (clock) {
            o.clock = std::move(clock);
        }
        return o;
    }
    rl::AudioSource* add(const std::string& name) {
        auto* s = world.createObject(name)->AddComponent<rl::AudioSource>();
        s->playOnAwake = false;
        return s;
    }
    // Runs frames and returns everything the mixer made meanwhile.
    std::vector<float> run(int frames) {
        world.runFrames(frames);
        std::vector<float> out(mixer.stream().available());
        mixer.stream().pull(out.data(), out.size());
        return out;
    }
    static float peak(const std::vector<float>& s) {
        float p = 0;
        for (float v : s) {
            p = std::max(p, std::fabs(v));
        }
        return p;
    }

    LogCapture log;
    // The mixer outlives the world it is a system of.
    rl::AudioMixer mixer{{rl::AudioClip::kSampleRate, 1}, 1.0};
    rl::World world;
    rl::AudioSource* source = nullptr;
};

TEST_F(MixerTest, MakesAsManySamplesAsTheFramesLastEvenInSilence) {
    // 60 frames of 1/60 s: exactly one second, the fractions of a sample carried from frame to frame.
    const auto out = run(60);
    EXPECT_EQ(out.size(), 44100u);
    EXPECT_EQ(peak(out), 0.0f);
}

TEST_F(MixerTest, PlaysAClipSampleForSampleAcrossFrames) {
    const auto clip = ramp("ramp", 44100);
    source->clip = clip;
    source->Play();
    const auto out = run(30);
    ASSERT_EQ(out.size(), 22050u);
    for (std::size_t i = 0; i < out.size(); i += 997) {
        EXPECT_FLOAT_EQ(out[i], clip->samples()[i]) << "sample " << i;
    }
}

// Volume of the source, scale of the one-shot, master volume and mute multiply.
TEST_F(MixerTest, LevelFollowsSourceOneShotAndMasterVolume) {
    struct Case {
        float volume, scale, master;
        bool mute;
        float expected;
    } cases[] = {
        {1, 1, 1, false, 0.5f},       {0.5f, 1, 1, false, 0.25f}, {1, 0.5f, 1, false, 0.25f},
        {1, 1, 0.25f, false, 0.125f}, {1, 1, 1, true, 0.0f},      {0.5f, 0.5f, 0.5f, false, 0.0625f},
    };
    const auto clip = level("half", 0.5f, 2.0f);
    for (const Case& c : cases) {
        source->Stop();
        source->volume = c.volume;
        source->mute = c.mute;
        world.facilities().audio.setVolume(c.master);
        source->PlayOneShot(clip, c.scale);
        const auto out = run(10);
        EXPECT_NEAR(peak(out), c.expected, 1e-6f)
            << "volume " << c.volume << " scale " << c.scale << " master " << c.master << " mute " << c.mute;
    }
}

TEST_F(MixerTest, GlobalPauseSilencesAllButSourcesThatIgnoreItAndResumesInPlace) {
    const auto clip = ramp("ramp", 44100);
    source->clip = clip;
    source->Play();
    rl::AudioSource* menu = add("PauseMenuMusic");
    menu->ignoreListenerPause = true;
    menu->PlayOneShot(level("tune", 0.25f, 5.0f));
    (void)run(15);
    const float before = source->time();

    world.facilities().audio.setPause(true);
    auto paused = run(30);
    EXPECT_NEAR(peak(paused), 0.25f, 1e-6f) << "only the source that ignores the pause is heard";
    menu->Stop();
    EXPECT_EQ(peak(run(5)), 0.0f);

    world.facilities().audio.setPause(false);
    const auto resumed = run(1);
    ASSERT_FALSE(resumed.empty());
    // It goes on from where it stood, not from the start and not from where it would have been.
    EXPECT_NEAR(resumed[0], clip->samples()[static_cast<std::size_t>(before * 44100.0f)], 2e-3f);
}

TEST_F(MixerTest, OwnPauseKeepsTheSoundsPlace) {
    source->clip = ramp("ramp", 44100);
    source->Play();
    const auto first = run(6);
    source->Pause();
    EXPECT_EQ(peak(run(20)), 0.0f);
    source->UnPause();
    const auto after = run(1);
    ASSERT_FALSE(after.empty());
    EXPECT_NEAR(after[0], first.back() + 1.0f / 44100.0f, 2e-3f);
}

TEST_F(MixerTest, ClipsMixAndTheSumIsClippedNotWrapped) {
    const auto a = level("a", 0.3f, 1.0f);
    const auto b = level("b", 0.2f, 1.0f);
    source->PlayOneShot(a);
    source->PlayOneShot(b);
    EXPECT_NEAR(peak(run(5)), 0.5f, 1e-6f);
    EXPECT_EQ(mixer.clippedSamples(), 0u);

    source->Stop();
    const auto loud = level("loud", 0.9f, 1.0f);
    for (int i = 0; i < 3; ++i) {
        add("Horn" + std::to_string(i))->PlayOneShot(loud);
    }
    const auto out = run(5);
    EXPECT_FLOAT_EQ(*std::max_element(out.begin(), out.end()), 1.0f);
    EXPECT_EQ(mixer.clippedSamples(), out.size());

    const auto quiet = level("negative", -0.9f, 1.0f);
    // Three more the other way: they cancel, and nothing clips.
    for (int i = 0; i < 3; ++i) {
        add("Anti" + std::to_string(i))->PlayOneShot(quiet);
    }
    const auto cancelled = run(5);
    EXPECT_NEAR(peak(cancelled), 0.0f, 1e-6f);
}

TEST_F(MixerTest, LoopingClipWrapsAndAOneShotEnds) {
    const auto clip = ramp("short", 4410); // 0.1 s
    source->clip = clip;
    source->loop = true;
    source->Play();
    const auto out = run(60);
    // The same place of the loop every 4410 samples.
    for (std::size_t i = 100; i + 4410 < out.size(); i += 4410) {
        EXPECT_NEAR(out[i], out[i + 4410], 1e-3f);
    }
    source->Stop();
    source->loop = false;
    source->PlayOneShot(clip);
    const auto once = run(12); // 0.2 s: the clip, then silence
    EXPECT_GT(peak(std::vector<float>(once.begin(), once.begin() + 4000)), 0.5f);
    EXPECT_EQ(peak(std::vector<float>(once.begin() + 4500, once.end())), 0.0f);
}

TEST_F(MixerTest, PitchPlaysFasterAndTheSourceKeepsUp) {
    const auto clip = ramp("ramp", 44100);
    source->pitch = 2.0f;
    source->PlayOneShot(clip);
    const auto out = run(30); // half a second: the whole clip
    EXPECT_NEAR(out[11025], clip->samples()[22050], 1e-4f);
    EXPECT_FALSE(source->isPlaying());
}

// Frames of uneven length join without a jump: a smooth clip stays smooth in the mix.
class UnevenMixerTest : public MixerTest {
protected:
    UnevenMixerTest() : MixerTest(std::make_unique<UnevenClock>()) {}
};

TEST_F(UnevenMixerTest, FramesOfUnevenLengthJoinWithoutAClick) {
    const auto clip = ramp("ramp", 44100 * 2);
    source->clip = clip;
    source->Play();
    const auto out = run(50);
    ASSERT_GT(out.size(), 1000u);
    float jump = 0;
    for (std::size_t i = 1; i < out.size(); ++i) {
        jump = std::max(jump, std::fabs(out[i] - out[i - 1]));
    }
    EXPECT_LT(jump, 2.0f / 88200.0f) << "a step between two samples means a click";
    // ... and the mix still keeps pace with the source.
    EXPECT_NEAR(out.back(), source->time() / 2.0f, 0.02f);
}

TEST(AudioStreamTest, OverflowDropsTheOldestAndAnEmptyStreamGivesSilence) {
    rl::AudioStream stream(4);
    const float in[] = {1, 2, 3, 4, 5, 6};
    stream.push(in, 6);
    EXPECT_EQ(stream.dropped(), 2u);
    float out[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(stream.pull(out, 6), 4u);
    EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{3, 4, 5, 6, 0, 0}));
    EXPECT_EQ(stream.underruns(), 2u);
}

TEST(AudioMixerFormatTest, EveryChannelCarriesTheMix) {
    rl::AudioMixer mixer({48000, 2}, 1.0);
    rl::World world;
    world.addSystem(&mixer);
    auto* s = world.createObject("S")->AddComponent<rl::AudioSource>();
    s->PlayOneShot(level("l", 0.5f, 1.0f));
    world.runFrames(6); // 0.1 s at 48 kHz, resampled from the clip's 44.1 kHz
    std::vector<float> out(mixer.stream().available());
    mixer.stream().pull(out.data(), out.size());
    ASSERT_EQ(out.size(), 4800u * 2u);
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
        ASSERT_EQ(out[i], out[i + 1]);
    }
    EXPECT_NEAR(out[2000], 0.5f, 1e-6f);
}

} // namespace

/*
 * Drives one audio source through a world frame by frame and checks when it sounds, when it falls
 * silent and what it records. The fixture makes the source and clip; a test starts them with Play
 * or PlayOneShot, moves the world on and reads the state back from the source. Global pause,
 * master volume, the list of sources that are on and the record of all starts are read through the
 * world's audio facility. Playback moves only as the world runs frames, so most expectations are
 * frame counts or times in steps of 1/60 s.
 */
#include "FacilityTest.h"
#include "rl/audio/AudioSource.h"
#include "rl/audio/Synth.h"

#include <limits>

using namespace factest;

namespace {

// A click source and a half-second clip at 60 frames a second: the clip lasts exactly 30 frames.
class AudioTest : public FacilityTest {
protected:
    // playOnAwake is cleared before the frame runs, so a test begins with nothing started and an
    // empty record; the tests that count starts rely on that.
    void SetUp() override {
        holder = world.createObject("BtnClickSource");
        source = holder->AddComponent<rl::AudioSource>();
        source->playOnAwake = false;
        world.frame();
    }
    // Frames until the source stops (at most `limit`).
    int framesUntilSilent(int limit = 1000) {
        // A source that is already silent gives 0. The limit keeps a source that never ends from
        // hanging the run: the count then comes back as the limit and fails the comparison. A
        // globally paused source still counts as playing, so lift the pause before calling this.
        int n = 0;
        while (source->isPlaying() && n < limit) {
            world.frame();
            ++n;
        }
        return n;
    }

    std::shared_ptr<rl::AudioClip> clip = rl::synth::tone("click", 880.0f, 0.5f);
    rl::GameObject* holder = nullptr;
    rl::AudioSource* source = nullptr;
};

TEST_F(AudioTest, OneShotPlaysForItsLengthThenStops) {
    source->PlayOneShot(clip);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(framesUntilSilent(), 30);
    // The finished voice must be dropped from the list as well, not just reported as silent.
    EXPECT_TRUE(source->voices().empty());
}

TEST_F(AudioTest, LengthRunsOnRealTimeNotGameTime) {
    world.setTimeScale(0.0f); // a frozen game still hears its clicks end
    source->PlayOneShot(clip);
    EXPECT_EQ(framesUntilSilent(), 30);
}

TEST_F(AudioTest, GlobalPauseFreezesWithoutEnding) {
    source->clip = clip;
    source->Play();
    world.runFrames(10);
    const float at = source->time();
    // The global pause leaves isPlaying true and only turns isPaused on, unlike the source's own
    // Pause, which makes isPlaying false.
    facilities().audio.setPause(true);
    world.runFrames(100);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    EXPECT_FLOAT_EQ(source->time(), at);
    facilities().audio.setPause(false);
    EXPECT_FALSE(source->isPaused());
    // 10 of the 30 frames were heard before the pause and the 100 paused ones count for nothing,
    // which leaves 20.
    EXPECT_EQ(framesUntilSilent(), 20);
}

TEST_F(AudioTest, SourceThatIgnoresThePausePlaysOn) {
    source->ignoreListenerPause = true;
    facilities().audio.setPause(true);
    source->PlayOneShot(clip);
    EXPECT_FALSE(source->isPaused());
    EXPECT_EQ(framesUntilSilent(), 30);
}

TEST_F(AudioTest, OwnPauseAndUnPause) {
    source->clip = clip;
    source->Play();
    world.runFrames(5);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    world.runFrames(50);
    source->UnPause();
    // 5 frames were played before Pause, so 25 of the 30 remain, however long the pause lasted.
    EXPECT_EQ(framesUntilSilent(), 25);
}

TEST_F(AudioTest, LoopingClipPlaysOnAndWraps) {
    source->clip = clip;
    source->loop = true;
    source->Play();
    world.runFrames(45);
    EXPECT_TRUE(source->isPlaying());
    // 45 frames are 0.75 s; less one whole clip of 0.5 s, the position is 0.25 s. The tolerance
    // allows for rounding in the summed frame times.
    EXPECT_NEAR(source->time(), 0.25f, 1e-4f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, StopEndsOneShotsToo) {
    source->clip = clip;
    source->Play();
    source->PlayOneShot(clip);
    source->PlayOneShot(clip);
    // One voice for Play and one for each one-shot: a one-shot sounds beside what is already
    // playing and does not replace it.
    EXPECT_EQ(source->voices().size(), 3u);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->voices().empty());
}

TEST_F(AudioTest, EveryStartIsRecordedWithFrameAndRealTime) {
    world.setTimeScale(0.5f); // the record keeps real time, not game time
    world.runFrames(2);
    const auto frame1 = world.time().frameCount;
    const double real1 = world.time().unscaledTime;
    source->volume = 0.8f;
    source->PlayOneShot(clip, 0.5f);
    world.runFrames(3);
    source->clip = rl::synth::tone("engine_start", 110.0f, 1.0f);
    source->Play();

    const auto& played = source->played();
    // An assertion that ends the test, because the lines below index both entries.
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].clip, "click");
    EXPECT_TRUE(played[0].oneShot);
    // The record holds the source's volume times the one-shot's own scale: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(played[0].volume, 0.4f);
    EXPECT_EQ(played[0].frame, frame1);
    EXPECT_DOUBLE_EQ(played[0].unscaledTime, real1);
    EXPECT_EQ(played[1].clip, "engine_start");
    EXPECT_FALSE(played[1].oneShot);
    EXPECT_EQ(played[1].frame, frame1 + 3);
    // Three frames are 3/60 = 0.05 s of real time; at half speed the game clock would have moved
    // by only 0.025 s.
    EXPECT_NEAR(played[1].unscaledTime - real1, 3.0 / 60, 1e-9);
    EXPECT_NE(played[1].unscaledTime, world.time().time);

    const auto& all = facilities().audio.played();
    // The facility's record gathers the starts of its sources and names the object that each
    // source sits on.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].source, "BtnClickSource");
}

TEST_F(AudioTest, SourceThatIsOffRefusesToPlay) {
    source->clip = clip;
    holder->SetActive(false);
    source->Play();
    source->PlayOneShot(clip);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->played().empty());
    // One warning for each refused call, Play and PlayOneShot; neither leaves an entry in the
    // record.
    EXPECT_EQ(log.count("an audio source that is off can't play"), 2u);
}

TEST_F(AudioTest, SwitchingOffStopsAndPlayOnAwakeRestarts) {
    source->clip = clip;
    source->playOnAwake = true;
    source->Play();
    holder->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    // The source leaves the list as soon as its object goes off, with no frame in between.
    EXPECT_TRUE(facilities().audio.sources().empty());
    holder->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    // The first start is the call to Play, the second comes from playOnAwake when the object is
    // switched on again.
    EXPECT_EQ(source->played().size(), 2u);
    EXPECT_EQ(facilities().audio.sources(), (std::vector<rl::AudioSource*>{source}));
}

TEST_F(AudioTest, OneShotWithoutAClipIsAWarning) {
    source->PlayOneShot(nullptr);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(log.count("PlayOneShot was called without a clip"), 1u);
}

TEST_F(AudioTest, DestroyedSourceLeavesTheMix) {
    source->PlayOneShot(clip);
    world.destroy(holder);
    world.frame();
    EXPECT_TRUE(facilities().audio.sources().empty());
    world.frame(); // advancing must not touch the gone source
}

// The frame's list of sources to move on is kept from frame to frame: it must follow every source
// that comes on, goes off or goes away between frames.
TEST_F(AudioTest, EverySourceOnMovesOnByEachFrameAndNoOtherDoes) {
    // The test runs 24 frames with sources playing, 0.4 s in all, so a 10 s clip never ends or
    // wraps in it.
    const auto longClip = rl::synth::tone("hum", 110.0f, 10.0f);
    source->clip = longClip;
    auto* other = world.createObject("Other")->AddComponent<rl::AudioSource>();
    auto* third = world.createObject("Third")->AddComponent<rl::AudioSource>();
    other->playOnAwake = third->playOnAwake = false;
    other->clip = third->clip = longClip;
    world.frame();
    constexpr double kFrame = 1.0 / 60.0;
    source->Play();
    world.runFrames(10);
    EXPECT_NEAR(source->time(), 10 * kFrame, 1e-4);
    other->Play();
    world.runFrames(5);
    EXPECT_NEAR(source->time(), 15 * kFrame, 1e-4);
    EXPECT_NEAR(other->time(), 5 * kFrame, 1e-4);
    // One source stops and another starts between the same two frames, so the number playing stays
    // at two; a kept list checked by its size alone would miss the change.
    source->Stop();
    third->Play();
    world.runFrames(4);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_NEAR(other->time(), 9 * kFrame, 1e-4);
    EXPECT_NEAR(third->time(), 4 * kFrame, 1e-4);
    // From here on `other` must not be read, as its object is being destroyed. The third source
    // has to carry on undisturbed: 4 + 3 = 7 frames.
    world.destroy(other->gameObject());
    world.runFrames(3);
    EXPECT_NEAR(third->time(), 7 * kFrame, 1e-4);
    source->Play();
    world.runFrames(2);
    // Play after Stop begins again at zero, so only the last 2 frames count, not the 10 + 5 from
    // before.
    EXPECT_NEAR(source->time(), 2 * kFrame, 1e-4);
    EXPECT_NEAR(third->time(), 9 * kFrame, 1e-4);
}

// The name becomes the last part of the test's name, so it must be unique in the table and hold
// only letters, digits or underscores.
struct VolumeCase {
    const char* name;
    float set;
    float expected;
};

class MasterVolume : public FacilityTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(MasterVolume, StaysInZeroToOne) {
    // A known starting value, which the not-a-number case needs: it expects this 0.5 to be kept.
    facilities().audio.setVolume(0.5f);
    facilities().audio.setVolume(GetParam().set);
    EXPECT_FLOAT_EQ(facilities().audio.volume(), GetParam().expected);
}

const VolumeCase kVolumeCases[] = {
    {"Inside", 0.25f, 0.25f},
    {"Above", 1.5f, 1.0f},
    {"Below", -1.0f, 0.0f},
    {"NotANumberKeepsTheLast", std::numeric_limits<float>::quiet_NaN(), 0.5f},
};
INSTANTIATE_TEST_SUITE_P(Audio, MasterVolume, ::testing::ValuesIn(kVolumeCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AudioTest, EffectiveVolumeFollowsMasterAndMute) {
    source->volume = 0.5f;
    facilities().audio.setVolume(0.5f);
    // Source volume times master volume: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(source->effectiveVolume(), 0.25f);
    source->mute = true;
    EXPECT_FLOAT_EQ(source->effectiveVolume(), 0.0f);
}

} // namespace

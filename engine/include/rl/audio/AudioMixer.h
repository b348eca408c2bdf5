#pragma once

#include "rl/World.h"
#include "rl/audio/AudioSource.h"
#include "rl/audio/AudioStream.h"

#include <cstdint>
#include <vector>

namespace rl {

class Audio;
class AudioClip;

// What the sound device plays: samples a second and interleaved channels of 32-bit floats in [-1, 1].
struct AudioFormat {
    int sampleRate = 44100;
    int channels = 2;
};

// Turns the world's sounds into samples for a sound device. After every frame, on the main thread, it
// mixes as many samples as the frame lasted, from where each playing sound is now: every voice of every
// source that is on, at the source's volume times its one-shot scale times the master volume, nothing
// from muted sources or from sources paused by their own Pause or by the world's audio pause (unless
// they ignore it), looping clips wrapping round, at the source's pitch. The sum is clipped to [-1, 1]
// and pushed into a stream that the device's thread pulls from. Headless nothing adds a mixer; the
// desktop adds one and hands its stream to the sound device.
//
// Each sound keeps its own read position from one frame to the next, so that frames of uneven length
// join without a click; it follows the source again whenever the two part by more than a frame (a
// restart, a jump).
class AudioMixer final : public WorldSystem {
public:
    explicit AudioMixer(AudioFormat format = {}, double bufferSeconds = 0.25);

    // Mixes `seconds` of sound (at most the buffer's length) into the stream, after frame `frame`.
    void mix(const Audio& audio, double seconds, std::int64_t frame);
    void endFrame(World& world) override;

    const AudioFormat& format() const { return format_; }
    AudioStream& stream() { return stream_; }
    // Samples (per channel) that had to be clipped since the start: a mix too loud for the device.
    std::uint64_t clippedSamples() const { return clipped_; }
    // Forgets every read position and whatever the device has not played yet (coming back from the
    // background, where the world stood still).
    void reset();

private:
    struct Cursor {
        const AudioSource* source = nullptr;
        const AudioClip* clip = nullptr;
        std::int64_t startFrame = 0;
        bool oneShot = false;
        int ordinal = 0;     // among voices of the same source, clip and start
        double position = 0; // seconds into the clip where the next sample comes from
        bool seen = false;
    };

    Cursor& cursorFor(const AudioSource& source, const AudioSource::Voice& voice, int ordinal,
                      std::int64_t frame, double seconds);

    AudioFormat format_;
    AudioStream stream_;
    double bufferSeconds_;
    double pendingFrames_ = 0; // the part of a sample frame carried to the next mix
    double lastSeconds_ = 0;
    std::vector<Cursor> cursors_;
    std::vector<float> mono_;
    std::vector<float> out_;
    std::uint64_t clipped_ = 0;
};

// The sample of a clip at a time in seconds, read between its samples; 0 outside the clip.
float sampleAt(const AudioClip& clip, double seconds);

} // namespace rl

/*
 * Turns the voices of the audio sources into interleaved samples, one frame's worth at a time, and
 * pushes them into a bounded stream. The sources' own positions move in frame steps, so the mixer
 * reads each voice through a cursor of its own, which runs on from mix to mix and jumps only when
 * it has strayed too far. Voices are summed in mono, clipped, then copied to each channel.
 * Cursors, the leftover fraction of a sample frame and the last frame's length carry over between
 * calls.
 */
#include "rl/audio/AudioMixer.h"

#include "rl/Facilities.h"
#include "rl/audio/Audio.h"
#include "rl/audio/AudioClip.h"
#include "rl/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace rl {

namespace {

// How far a sound's own read position may lie from its source's before the mixer follows the source.
constexpr double kFollowSlack = 0.01; // seconds, on top of the last frame's length

// How fast a source's sounds play (an unusable pitch plays them as they are).
double rateOf(const AudioSource& source) {
    // The same limits as in AudioSource::advance; if they differed, cursors would drift from their
    // voices and keep jumping.
    return std::isfinite(source.pitch) ? std::clamp(static_cast<double>(source.pitch), 0.0, 3.0) : 1.0;
}

// fmod keeps the sign of t, so a negative time needs the length added: -0.25 in a length of 1
// gives 0.75.
double wrap(double t, double length) {
    if (length <= 0) {
        return 0;
    }
    t = std::fmod(t, length);
    return t < 0 ? t + length : t;
}

} // namespace

// Interpolates between neighbouring samples: position 2.25 gives three quarters of sample 2 and
// one quarter of sample 3. The last sample fades towards 0, and a negative, NaN or past-the-end
// time reads as silence.
float sampleAt(const AudioClip& clip, double seconds) {
    const auto& s = clip.samples();
    if (s.empty() || !(seconds >= 0)) {
        return 0.0f;
    }
    const double at = seconds * clip.frequency();
    const auto i = static_cast<std::size_t>(at);
    if (i >= s.size()) {
        return 0.0f;
    }
    const float frac = static_cast<float>(at - static_cast<double>(i));
    const float next = i + 1 < s.size() ? s[i + 1] : 0.0f;
    return s[i] + (next - s[i]) * frac;
}

// The stream is sized from the clamped format_, so format_ has to be initialised first. At 48000
// Hz, 2 channels and 0.5 s it holds 48000 samples.
AudioMixer::AudioMixer(AudioFormat format, double bufferSeconds)
    : format_{std::max(format.sampleRate, 1), std::clamp(format.channels, 1, 8)},
      stream_(static_cast<std::size_t>(std::max(bufferSeconds, 0.01) * format_.sampleRate) *
              static_cast<std::size_t>(format_.channels)),
      bufferSeconds_(std::max(bufferSeconds, 0.01)) {}

void AudioMixer::endFrame(World& world) {
    mix(world.facilities().audio, world.time().unscaledDeltaTime, world.time().frameCount);
}

void AudioMixer::reset() {
    cursors_.clear();
    stream_.clear();
    pendingFrames_ = 0;
}

// Finds the voice's cursor or adds one. The returned reference is meant for use before the next
// call, which may grow cursors_.
AudioMixer::Cursor& AudioMixer::cursorFor(const AudioSource& source, const AudioSource::Voice& voice,
                                          int ordinal, std::int64_t frame, double seconds) {
    const AudioClip* clip = voice.clip.get();
    const double length = static_cast<double>(clip->length());
    const double pitch = rateOf(source);
    for (Cursor& c : cursors_) {
        if (c.source == &source && c.clip == clip && c.startFrame == voice.startFrame &&
            c.oneShot == voice.oneShot && c.ordinal == ordinal) {
            double apart = std::fabs(c.position - voice.position);
            if (voice.loop && length > 0) {
                // Around a loop the shorter way counts: 0.95 and 0.05 in a 1 s loop are 0.1 apart,
                // not 0.9.
                apart = std::min(apart, length - apart);
            }
            if (apart > lastSeconds_ * pitch + kFollowSlack) {
                c.position = voice.position;
            }
            c.seen = true;
            return c;
        }
    }
    // A sound started between two frames has already been moved on by this frame's length, though no
    // mix has played it yet: it starts from its beginning, a frame late, rather than without it.
    const bool startedBetweenFrames =
        voice.startFrame < frame && voice.position <= seconds * pitch + kFollowSlack;
    cursors_.push_back({&source, clip, voice.startFrame, voice.oneShot, ordinal,
                        startedBetweenFrames ? 0.0 : voice.position, true});
    return cursors_.back();
}

void AudioMixer::mix(const Audio& audio, double seconds, std::int64_t frame) {
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        return;
    }
    // A longer frame would overfill the stream; the cursors then lag and catch up through the jump
    // in cursorFor.
    seconds = std::min(seconds, bufferSeconds_);
    // The fraction is carried over so that no time is lost: 0.125 s at 44100 Hz is 5512.5 frames,
    // mixed as 5512 and then 5513.
    const double exact = seconds * format_.sampleRate + pendingFrames_;
    const auto frames = static_cast<std::size_t>(exact);
    pendingFrames_ = exact - static_cast<double>(frames);
    mono_.assign(frames, 0.0f);
    const double step = 1.0 / format_.sampleRate;

    for (Cursor& c : cursors_) {
        c.seen = false;
    }
    for (const AudioSource* source : audio.sources()) {
        const float gain = source->effectiveVolume();
        if (source->isPaused() || gain <= 0.0f) {
            // A paused or silent source keeps its place: its cursors stay as they are.
            for (Cursor& c : cursors_) {
                c.seen = c.seen || c.source == source;
            }
            continue;
        }
        const double rate = rateOf(*source);
        const auto& voices = source->voices();
        for (std::size_t v = 0; v < voices.size(); ++v) {
            const AudioSource::Voice& voice = voices[v];
            if (!voice.clip) {
                continue;
            }
            // Tells apart voices that would otherwise share a cursor, such as one clip fired twice
            // in a frame: they get 0 and 1.
            int ordinal = 0;
            for (std::size_t u = 0; u < v; ++u) {
                ordinal += voices[u].clip == voice.clip && voices[u].startFrame == voice.startFrame &&
                                   voices[u].oneShot == voice.oneShot
                               ? 1
                               : 0;
            }
            const AudioClip& clip = *voice.clip;
            const double length = static_cast<double>(clip.length());
            Cursor& cursor = cursorFor(*source, voice, ordinal, frame, seconds);
            const float g = gain * voice.volumeScale;
            double t = cursor.position;
            for (std::size_t i = 0; i < frames; ++i) {
                if (voice.loop) {
                    t = wrap(t, length);
                } else if (t >= length) {
                    break;
                }
                mono_[i] += g * sampleAt(clip, t);
                t += step * rate;
            }
            cursor.position = voice.loop ? wrap(t, length) : t;
        }
    }
    // Sounds that ended or were stopped leave with their positions.
    std::erase_if(cursors_, [](const Cursor& c) { return !c.seen; });
    lastSeconds_ = seconds;

    const auto channels = static_cast<std::size_t>(format_.channels);
    out_.resize(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        float s = mono_[i];
        // Counted once per frame of sound, before the copy to the channels.
        if (s > 1.0f || s < -1.0f) {
            s = std::clamp(s, -1.0f, 1.0f);
            ++clipped_;
        }
        std::fill_n(out_.begin() + static_cast<std::ptrdiff_t>(i * channels), channels, s);
    }
    stream_.push(out_.data(), out_.size());
}

} // namespace rl

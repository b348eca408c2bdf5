/*
 * Plays clips as voices: at most one main voice, started by Play, and any number of overlapping
 * one-shots. Starting a voice only adds it to the list and records the play; advance, called by
 * Audio for attached sources, moves the positions and removes voices that have ended. Enabling
 * attaches the source and disabling stops and detaches it, so a source that is off holds no
 * voices. The source's own pause and the listener's pause both hold all its voices in place, but
 * only the first can be set here.
 */
#include "rl/audio/AudioSource.h"

#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/Reflection.h"
#include "rl/World.h"

#include <algorithm>
#include <cmath>

namespace rl {

void AudioSource::describe(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
        .field("pitch", &AudioSource::pitch)
        .op("Play", &AudioSource::Play)
        .op("Stop", &AudioSource::Stop)
        .op("Pause", &AudioSource::Pause)
        .op("UnPause", &AudioSource::UnPause);
}

namespace {

// "'Canvas/Click': " for warnings about a source.
std::string where(const AudioSource& s) {
    std::string out = "'";
    out += s.gameObject() ? s.gameObject()->path() : std::string("?");
    out += "': ";
    return out;
}

} // namespace

// The clip must not be null, which both callers check first.
void AudioSource::start(const std::shared_ptr<AudioClip>& what, bool oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) {
        logWarning(where(*this) + "an audio source that is off can't play");
        return;
    }
    const Time& t = world().time();
    Voice v;
    v.clip = what;
    // Negative scales become 0 and non-finite ones 1; there is no upper limit, so a one-shot can
    // be louder than the source's volume.
    v.volumeScale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 1.0f;
    v.loop = !oneShot && loop;
    v.oneShot = oneShot;
    v.startFrame = t.frameCount;
    // Play replaces the main voice and lifts the pause. A one-shot does neither, so on a paused
    // source it waits for UnPause.
    if (!oneShot) {
        std::erase_if(run_->voices, [](const Voice& x) { return !x.oneShot; });
        run_->paused = false;
    }
    run_->voices.push_back(v);

    AudioPlay play;
    play.source = gameObject()->path();
    play.clip = what->name();
    play.oneShot = oneShot;
    play.loop = v.loop;
    // Mute and the master volume are left out of the recorded volume.
    play.volume = std::clamp(volume, 0.0f, 1.0f) * v.volumeScale;
    play.frame = t.frameCount;
    play.unscaledTime = t.unscaledTime;
    appendBounded(run_->played, play, kRecordLimit);
    world().facilities().audio.record(play);
}

void AudioSource::Play() {
    if (clip) {
        start(clip, false, 1.0f);
    }
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        logWarning(where(*this) + "PlayOneShot was called without a clip");
        return;
    }
    start(oneShot, true, volumeScale);
}

void AudioSource::Stop() {
    run_->voices.clear();
    run_->paused = false;
}

void AudioSource::Pause() {
    run_->paused = true;
}

void AudioSource::UnPause() {
    run_->paused = false;
}

// Looks at the source's own pause only: under the listener's pause both this and isPaused can be
// true.
bool AudioSource::isPlaying() const {
    return !run_->paused && !run_->voices.empty();
}

// Without voices there is nothing to hold, so this is false even after Pause.
bool AudioSource::isPaused() const {
    if (run_->voices.empty()) {
        return false;
    }
    if (run_->paused) {
        return true;
    }
    const World* w = gameObject() ? &gameObject()->world() : nullptr;
    return !ignoreListenerPause && w && w->facilities().audio.pause();
}

// The main voice's position; one-shots alone read as 0.
float AudioSource::time() const {
    for (const Voice& v : run_->voices) {
        if (!v.oneShot) {
            return static_cast<float>(v.position);
        }
    }
    return 0.0f;
}

// A muted source gets 0 here, yet advance still moves its voices, so unmuting joins the sound
// further on.
float AudioSource::effectiveVolume() const {
    if (mute || !gameObject()) {
        return 0.0f;
    }
    return std::clamp(volume, 0.0f, 1.0f) * gameObject()->world().facilities().audio.volume();
}

void AudioSource::OnEnable() {
    world().facilities().audio.attach(*this);
    if (playOnAwake) {
        Play();
    }
}

void AudioSource::OnDisable() {
    Stop();
    world().facilities().audio.detach(*this);
}

void AudioSource::advance(double seconds, std::int64_t frame, bool listenerPaused) {
    if (run_->paused || (listenerPaused && !ignoreListenerPause)) {
        return;
    }
    constexpr double kSlack = 1e-6; // frame times are added up in floats
    seconds *= std::isfinite(pitch) ? std::clamp(static_cast<double>(pitch), 0.0, 3.0) : 1.0;
    for (Voice& v : run_->voices) {
        if (v.startFrame >= frame) {
            continue; // started this frame: it begins to play from here
        }
        v.position += seconds;
        const double length = v.clip ? static_cast<double>(v.clip->length()) : 0.0;
        if (v.loop && length > 0) {
            v.position = std::fmod(v.position, length);
            // Float sums can stop just short of the end: 0.9999995 in a 1 s loop counts as a full
            // turn and becomes 0.
            if (length - v.position <= kSlack) {
                v.position = 0;
            }
        }
    }
    // The same slack ends a voice in the frame it is due instead of one later. Voices without a
    // usable length go too, looping or not, but not in their starting frame.
    std::erase_if(run_->voices, [frame](const Voice& v) {
        const double length = v.clip ? static_cast<double>(v.clip->length()) : 0.0;
        return v.startFrame < frame && (length <= 0 || (!v.loop && v.position + kSlack >= length));
    });
}

} // namespace rl

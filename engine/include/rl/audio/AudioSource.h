#pragma once

#include "rl/Component.h"
#include "rl/Fresh.h"
#include "rl/audio/Audio.h"
#include "rl/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rl {

template <class T> class ClassBuilder;

// A thing that makes sound: its own clip (Play, possibly looping) and any number of one-shots on top.
// Sounds advance on real (unscaled) time, times the pitch; a sound that isn't looping ends when its clip's
// length has passed. The source plays only while it is on (active and enabled): turning it off stops it, and
// playOnAwake starts the clip each time it comes on. Every start is recorded (played()) and in the
// world's Audio record.
class AudioSource final : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f; // [0, 1]
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    bool ignoreListenerPause = false; // keeps playing while the world's audio is paused
    float pitch = 1.0f;               // how fast its sounds play, in [0, 3]: 2 is an octave up

    // One sound being played.
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double position = 0; // seconds into the clip
        float volumeScale = 1.0f;
        bool loop = false;
        bool oneShot = false;
        std::int64_t startFrame = 0;
    };

    // Starts the source's clip from the beginning (one-shots go on). Refused with a warning while the
    // source is off; nothing without a clip.
    void Play();
    // Plays a clip once over whatever else plays.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    // Ends the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();

    // Something plays and the source isn't paused by Pause(). The world's audio pause freezes a
    // playing source without ending it: it then reads as playing and as paused.
    bool isPlaying() const;
    bool isPaused() const;
    // Seconds into the source's own clip (0 when it doesn't play).
    float time() const;
    // How loud the source is overall: volume times the master volume, 0 when muted.
    float effectiveVolume() const;

    const std::vector<Voice>& voices() const { return run_->voices; }
    const std::vector<AudioPlay>& played() const { return run_->played; }

    void OnEnable() override;
    void OnDisable() override;

    // Called by the world's Audio each frame.
    void advance(double seconds, std::int64_t frame, bool listenerPaused);

    static void describe(ClassBuilder<AudioSource>& c);
    static constexpr std::size_t kRecordLimit = 1000;

private:
    void start(const std::shared_ptr<AudioClip>& what, bool oneShot, float volumeScale);

    struct Playback {
        std::vector<Voice> voices;
        std::vector<AudioPlay> played;
        bool paused = false;
    };
    Fresh<Playback> run_;
};

} // namespace rl

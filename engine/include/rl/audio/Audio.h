#pragma once

#include "rl/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rl {

class AudioSource;
struct Time;

// One sound a source started: what the headless run records, and what tests and scenarios read.
struct AudioPlay {
    std::string source; // the path of the source's object
    std::string clip;   // the clip's name
    bool oneShot = false;
    bool loop = false;
    float volume = 1; // the source's volume, times the one-shot's scale
    std::int64_t frame = 0;
    double unscaledTime = 0;
};

// The world's audio as a whole (what the listener hears): the global pause, the master volume, the
// sources that are on, and a record of every sound started. A mixer reads sources() and each source's
// voices() on the main thread, once a frame; headless, nothing more happens.
class Audio {
public:
    // While paused, sources keep their place and don't advance (except those that ignore the pause).
    bool pause() const { return pause_; }
    void setPause(bool paused) { pause_ = paused; }
    // Master volume in [0, 1]; a value outside is clamped, a non-number refused with a warning.
    float volume() const { return volume_; }
    void setVolume(float volume);

    // Every sound started in this world, oldest first (the oldest go when very many pile up).
    const std::vector<AudioPlay>& played() const { return played_; }
    void clearPlayed() { played_.clear(); }

    // The sources that are on, in the order they came on.
    std::vector<AudioSource*> sources() const;

    // For sources and the frame work of the facilities.
    void attach(AudioSource& source);
    void detach(AudioSource& source);
    void record(const AudioPlay& play);
    // Moves every playing sound on by this frame's real time (sounds started this frame stay put).
    void advance(const Time& time);

    static constexpr std::size_t kRecordLimit = 10000;

private:
    bool pause_ = false;
    float volume_ = 1.0f;
    std::vector<AudioPlay> played_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<AudioSource*> visiting_; // advance's copy of sources_, kept for its memory
};

// Appends to a bounded record, dropping the oldest half once the limit is passed.
void appendBounded(std::vector<AudioPlay>& record, const AudioPlay& play, std::size_t limit);

} // namespace rl

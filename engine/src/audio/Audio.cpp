#include "rl/audio/Audio.h"

#include "rl/Log.h"
#include "rl/Time.h"
#include "rl/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace rl {

void appendBounded(std::vector<AudioPlay>& record, const AudioPlay& play, std::size_t limit) {
    if (record.size() >= limit) {
        record.erase(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(limit / 2));
    }
    record.push_back(play);
}

void Audio::setVolume(float volume) {
    if (std::isnan(volume)) {
        logWarning("the master volume must be a number from 0 to 1; kept at " + std::to_string(volume_));
        return;
    }
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

std::vector<AudioSource*> Audio::sources() const {
    std::vector<AudioSource*> out;
    for (const auto& s : sources_) {
        if (AudioSource* live = s.get()) {
            out.push_back(live);
        }
    }
    return out;
}

void Audio::attach(AudioSource& source) {
    if (std::none_of(sources_.begin(), sources_.end(), [&](const auto& s) { return s.get() == &source; })) {
        sources_.emplace_back(&source);
    }
}

void Audio::detach(AudioSource& source) {
    std::erase_if(sources_, [&](const auto& s) { return !s.get() || s.get() == &source; });
}

void Audio::record(const AudioPlay& play) {
    appendBounded(played_, play, kRecordLimit);
}

void Audio::advance(const Time& time) {
    std::erase_if(sources_, [](const auto& s) { return !s.get(); });
    // A source may stop others: visit the ones on at the start, in a list kept from frame to frame
    // (a list made every frame was most of the frame's heap work).
    visiting_.clear();
    for (const auto& s : sources_) {
        visiting_.push_back(s.get());
    }
    for (AudioSource* s : visiting_) {
        s->advance(time.unscaledDeltaTime, time.frameCount, pause_);
    }
}

} // namespace rl

/*
 * Limits vibration requests and files each one twice: in a bounded history and in a queue that
 * takePending empties.
 */
#include "rl/device/Haptics.h"

#include <algorithm>
#include <cmath>

namespace rl {

void Haptics::Vibrate(float seconds, float strength, std::int64_t frame) {
    // The negated comparisons also turn away NaN.
    if (!(seconds > 0.0f) || !(strength > 0.0f) || !std::isfinite(seconds) || !std::isfinite(strength)) {
        return;
    }
    const Vibration v{std::min(seconds, 10.0f), std::min(strength, 1.0f), frame};
    if (requested_.size() >= kRecordLimit) {
        requested_.erase(requested_.begin(),
                         requested_.begin() + static_cast<std::ptrdiff_t>(kRecordLimit / 2));
    }
    requested_.push_back(v);
    // A full queue turns away new requests, whereas the history drops its older half.
    if (pending_.size() < kRecordLimit) {
        pending_.push_back(v);
    }
}

std::vector<Vibration> Haptics::takePending() {
    std::vector<Vibration> out;
    out.swap(pending_);
    return out;
}

} // namespace rl

#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/audio/AudioSource.h"

namespace game {

// The fail panel's jingle, played each time the panel shows.
class FailedSound : public rl::Component {
public:
    rl::Ref<rl::AudioSource> failed_clip;

    void OnEnable() override;

    static void describe(rl::ClassBuilder<FailedSound>& c);
};

} // namespace game

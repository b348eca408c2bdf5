#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/audio/AudioClip.h"
#include "rl/audio/AudioSource.h"

#include <memory>
#include <vector>

namespace game {

// Plays a random horn for the buttons that honk (see ButtonPlaySounds): one of the first four clips
// of the resource folder "HornSounds", each with the same chance, on the audio source of its own
// object. Horns don't wait for the click-sound gate.
class SoundControl : public rl::Component {
public:
    static rl::LiveRef<SoundControl> sndMan;

    rl::Ref<rl::AudioSource> audiosrc;
    std::vector<std::shared_ptr<rl::AudioClip>> hornsounds;
    int randomSounds = 0;

    void Awake() override;
    void Start() override;

    void playeButtonSounds();

    static void describe(rl::ClassBuilder<SoundControl>& c);
};

} // namespace game

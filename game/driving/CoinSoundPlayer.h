#pragma once

#include "rl/Component.h"
#include "rl/Math.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/audio/AudioClip.h"
#include "rl/audio/AudioSource.h"
#include "rl/ui/Button.h"
#include "rl/ui/Text.h"

#include <memory>

namespace game {

// The complete panel's sounds and buttons: each time the panel shows, it plays the completion jingle
// and greys out what can't be done from here (next and restart after a trial, next after the last
// level of a track). The panel's own content plays the coin sound through PlaySound.
class CoinSoundPlayer : public rl::Component {
public:
    rl::Ref<rl::AudioSource> Src;
    std::shared_ptr<rl::AudioClip> clip;
    rl::Ref<rl::AudioSource> complete_clip;
    rl::Ref<rl::ui::Button> next_btn;
    rl::Ref<rl::ui::Button> restart_btn;
    rl::Ref<rl::ui::Text> next_txt;
    rl::Color fade_out{0.5f, 0.5f, 0.5f, 0.5f};
    rl::Ref<rl::ui::Button> nxt_btn;

    void OnEnable() override;
    void PlaySound();

    static void describe(rl::ClassBuilder<CoinSoundPlayer>& c);
};

} // namespace game

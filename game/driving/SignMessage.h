#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/audio/AudioSource.h"
#include "rl/ui/Text.h"

#include <string>

namespace game {

// A road sign: each time the bus passes it, its message shows on the notification banner.
class SignMessage : public rl::Component {
public:
    rl::Ref<rl::AudioSource> sound;
    std::string textmessage;
    rl::Ref<rl::ui::Text> texttype; // the banner's label

    void OnTriggerEnter(rl::Collider& other) override;

    static void describe(rl::ClassBuilder<SignMessage>& c);
};

} // namespace game

/*
 * Puts this sign's message in the banner's label, plays its sound and then has the level
 * controller show the banner.
 */
#include "driving/SignMessage.h"

#include "driving/PlayerTag.h"
#include "driving/RuleVerdicts.h"

namespace game {

void SignMessage::describe(rl::ClassBuilder<SignMessage>& c) {
    c.field("sound", &SignMessage::sound)
        .field("textmessage", &SignMessage::textmessage)
        .field("texttype", &SignMessage::texttype);
}

void SignMessage::OnTriggerEnter(rl::Collider& other) {
    if (!isPlayer(other)) {
        return;
    }
    // Label and sound are both optional; the banner is asked for even without them.
    if (rl::ui::Text* label = texttype.get()) {
        label->text = textmessage;
    }
    if (rl::AudioSource* source = sound.get()) {
        source->Play();
    }
    notifyDriver();
}

} // namespace game

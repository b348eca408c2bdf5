/*
 * Plays the assigned audio source on each enable, provided the saved settings allow click sounds;
 * an unset source stays silent.
 */
#include "driving/FailedSound.h"

#include "game/platform/Prefs.h"
#include "state/SavedKeys.h"

namespace game {

void FailedSound::describe(rl::ClassBuilder<FailedSound>& c) {
    c.field("failed_clip", &FailedSound::failed_clip);
}

void FailedSound::OnEnable() {
    if (!clickSoundAllowed(prefs(*this))) {
        return;
    }
    if (rl::AudioSource* jingle = failed_clip.get()) {
        jingle->Play();
    }
}

} // namespace game

/*
 * Loads the horn clips once in Start and plays one of them per call of playeButtonSounds. Awake
 * calls makeMenuSounds on the same resources that Start then loads the horn folder from, so that
 * call comes first.
 */
#include "menus/SoundControl.h"

#include "menus/MenuSounds.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"

namespace game {

rl::LiveRef<SoundControl> SoundControl::sndMan;

void SoundControl::Awake() {
    makeMenuSounds(world().facilities().resources);
}

void SoundControl::Start() {
    sndMan = this;
    audiosrc = GetComponent<rl::AudioSource>();
    hornsounds = world().facilities().resources.loadAll<rl::AudioClip>(menusounds::hornFolder);
}

void SoundControl::playeButtonSounds() {
    // The draw covers 0 to 3 however many clips were loaded: with two clips, a draw of 3 logs a
    // warning and plays nothing.
    randomSounds = world().random().rangeInclusive(0, 3);
    const auto i = static_cast<std::size_t>(randomSounds);
    if (i >= hornsounds.size()) {
        rl::logWarning("there is no horn " + std::to_string(randomSounds) + " in \"" +
                       menusounds::hornFolder + "\" (" + std::to_string(hornsounds.size()) + " clips)");
        return;
    }
    if (audiosrc) {
        audiosrc->PlayOneShot(hornsounds[i]);
    }
}

void SoundControl::describe(rl::ClassBuilder<SoundControl>& c) {
    c.field("randomSounds", &SoundControl::randomSounds)
        .op("playeButtonSounds", &SoundControl::playeButtonSounds);
}

} // namespace game

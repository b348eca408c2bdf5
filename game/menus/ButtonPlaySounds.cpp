/*
 * Adds a click listener to its object's button in Start; SoundControl is looked up at the click,
 * so it may appear later.
 */
#include "menus/ButtonPlaySounds.h"

#include "menus/SoundControl.h"
#include "rl/GameObject.h"
#include "rl/ui/Button.h"

namespace game {

void ButtonPlaySounds::Start() {
    if (auto* button = GetComponent<rl::ui::Button>()) {
        button->onClick.addListener([] {
            if (SoundControl* sounds = SoundControl::sndMan.get()) {
                sounds->playeButtonSounds();
            }
        });
    }
}

} // namespace game

/*
 * Keeps four things in step: the panel's widgets, the saved settings, the audio volume and the
 * shared VehicleSettings. Opening the panel pulls the saved values into it, while onvalue_changed
 * and Control push the player's choices back out. Both ways of setting the steering meet in apply,
 * which changes the input mode and redraws the three buttons.
 */
#include "menus/Setting_Script.h"

#include "driving/Gameplay.h"
#include "game/platform/Prefs.h"
#include "game/platform/VehicleSettings.h"
#include "menus/MenuManager.h"
#include "rl/Facilities.h"
#include "rl/GameObject.h"
#include "rl/Log.h"
#include "rl/World.h"
#include "rl/ui/Image.h"
#include "state/FloatText.h"
#include "state/SavedKeys.h"

namespace game {

namespace {

void look(const rl::Ref<rl::ui::Button>& button, const std::string& sprite) {
    if (!button) {
        return;
    }
    if (auto* image = button->GetComponent<rl::ui::Image>()) {
        image->sprite = sprite;
    }
}

} // namespace

void Setting_Script::OnEnable() {
    gameplay_once();
    // Read again each time the panel is enabled, so a volume saved elsewhere, as by
    // MenuManager::update_slider, shows on the slider.
    const float volume = prefs(*this).GetFloat(keys::sound);
    rl::logInfo(floatText(volume));
    if (Sound) {
        Sound->setValue(volume);
    }
}

bool Setting_Script::apply(int control) {
    InputMode mode = InputMode::SteeringWheel;
    const rl::Ref<rl::ui::Button>* chosen = nullptr;
    switch (control) {
    case 0:
    case 2:
        mode = InputMode::SteeringWheel;
        chosen = &steer;
        break;
    case 1:
        mode = InputMode::Tilt;
        chosen = &tilt;
        break;
    case 3:
        mode = InputMode::TouchScreen;
        chosen = &buttons;
        break;
    default:
        // Leaves before anything is written, so an unknown value changes neither the input mode
        // nor the buttons.
        return false;
    }
    VehicleSettings::instance().inputMode = mode;
    for (const auto* b : {&steer, &tilt, &buttons}) {
        // Compares addresses, which works because `chosen` points at the member itself and not at
        // a copy of the reference. Exactly one button gets the selected sprite.
        look(*b, b == chosen ? selected_img : unselected_img);
    }
    return true;
}

void Setting_Script::gameplay_once() {
    SettingsStore& store = prefs(*this);
    const int control = store.GetInt(keys::control);
    if (apply(control)) {
        store.SetInt(keys::control, control);
    }
}

void Setting_Script::onvalue_changed() {
    SettingsStore& store = prefs(*this);
    store.SetFloat(keys::sound, Sound ? Sound->value() : 0.0f);
    world().facilities().audio.setVolume(store.GetFloat(keys::sound));
}

void Setting_Script::Control(int i) {
    // The buttons send 1 to 3. The 0 saved by the first run is accepted by apply but not here, and
    // any other number only plays the click.
    if (i >= 1 && i <= 3) {
        apply(i);
        prefs(*this).SetInt(keys::control, i);
    }
    click();
}

// The menu's click in the menu scene, the level controller's anywhere else.
void Setting_Script::click() {
    const rl::Scene* scene = world().activeScene();
    if (scene && scene->buildIndex() == 1) {
        if (MenuManager* menu = MenuManager::instance.get()) {
            menu->BtnClickSound();
        }
        // In the menu scene a missing menu means no click; it does not fall through to the level
        // controller.
        return;
    }
    Gameplay* level = Gameplay::instance.get();
    if (level && clickSoundAllowed(prefs(*this)) && level->BtnClickSource && level->BtnClickSound) {
        level->BtnClickSource->PlayOneShot(level->BtnClickSound);
    }
}

void Setting_Script::describe(rl::ClassBuilder<Setting_Script>& c) {
    c.field("Sound", &Setting_Script::Sound)
        .field("selected_img", &Setting_Script::selected_img)
        .field("unselected_img", &Setting_Script::unselected_img)
        .field("steer", &Setting_Script::steer)
        .field("tilt", &Setting_Script::tilt)
        .field("buttons", &Setting_Script::buttons)
        .op("gameplay_once", &Setting_Script::gameplay_once)
        .op("onvalue_changed", &Setting_Script::onvalue_changed)
        .op("Control", &Setting_Script::Control);
}

} // namespace game

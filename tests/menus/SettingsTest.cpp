/*
 * Checks the settings panel: which control button is drawn as chosen, which input mode the vehicle
 * gets, and what is saved. The tests compare three places that have to agree: the store's
 * "control" and "sound" values, the shared VehicleSettings instance, and the sprites or slider on
 * screen. A table covers the values found in the store on opening; the tests after it cover taps,
 * numbers out of range, the volume, and a panel used outside the menu.
 */
#include "MenuFixture.h"
#include "driving/Gameplay.h"
#include "menus/MenuSounds.h"
#include "menus/Setting_Script.h"
#include "rl/ui/Slider.h"

namespace {

using game::InputMode;

class Settings : public menutest::MenuTest {
public:
    void openSettings() {
        openMenu();
        menu().OnSettingBtnClick();
    }
    game::Setting_Script& panel() { return get<game::Setting_Script>("Canvas/SettingsPanel"); }
    // Which control button is drawn as chosen: "Steer", "Tilt", "Arrows", or "" when none or several.
    std::string chosen() {
        std::string out;
        int n = 0;
        for (const char* b : {"Steer", "Tilt", "Arrows"}) {
            if (sprite(std::string("Canvas/SettingsPanel/") + b) == "control_selected") {
                out = b;
                ++n;
            }
        }
        // With two buttons lit, out holds the later one, so the count is what keeps a stale
        // highlight from passing as the choice.
        return n == 1 ? out : "";
    }
    InputMode mode() const { return game::VehicleSettings::instance().inputMode; }
};

// One stored value and what opening the panel makes of it. 0 and 2 both give the steering wheel,
// and the stored number stays as it was: a 0 is not rewritten to 2.
struct ControlCase {
    int stored;
    InputMode mode;
    const char* chosen;
};

class OpeningSettings : public Settings, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(OpeningSettings, AppliesTheStoredControl) {
    store.SetInt("once", 1);
    store.SetInt("control", GetParam().stored);
    // Set beforehand so that a value which is no control, such as 7, can be seen to leave the mode
    // alone. In the row for 3 the mode is the same before and after, so there the highlighted
    // button shows that the value was applied.
    game::VehicleSettings::instance().inputMode = InputMode::TouchScreen;
    openSettings();
    EXPECT_EQ(mode(), GetParam().mode);
    EXPECT_EQ(chosen(), GetParam().chosen);
    EXPECT_EQ(store.GetInt("control"), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Controls, OpeningSettings,
                         ::testing::Values(ControlCase{0, InputMode::SteeringWheel, "Steer"},
                                           ControlCase{1, InputMode::Tilt, "Tilt"},
                                           ControlCase{2, InputMode::SteeringWheel, "Steer"},
                                           ControlCase{3, InputMode::TouchScreen, "Arrows"},
                                           // Not a control: left alone, looks and input mode as they were.
                                           ControlCase{7, InputMode::TouchScreen, ""},
                                           ControlCase{-1, InputMode::TouchScreen, ""}));

TEST_F(Settings, ChoosingAControlStoresAndAppliesItAtOnce) {
    openSettings();
    const std::size_t clicks = menuClicks();
    tap("Canvas/SettingsPanel/Tilt");
    EXPECT_EQ(store.GetInt("control"), 1);
    EXPECT_EQ(mode(), InputMode::Tilt);
    EXPECT_EQ(chosen(), "Tilt");
    tap("Canvas/SettingsPanel/Arrows");
    EXPECT_EQ(store.GetInt("control"), 3);
    EXPECT_EQ(mode(), InputMode::TouchScreen);
    EXPECT_EQ(chosen(), "Arrows");
    tap("Canvas/SettingsPanel/Steer");
    EXPECT_EQ(store.GetInt("control"), 2);
    EXPECT_EQ(chosen(), "Steer");
    EXPECT_EQ(menuClicks(), clicks + 3);
}

TEST_F(Settings, AControlOutsideOneToThreeOnlyClicks) {
    openSettings();
    // Tilt gives the panel a state to keep while 0 and 4, just outside the range, are tried. A 0
    // found in the store opens as the steering wheel, yet as an argument of Control it changes
    // nothing.
    tap("Canvas/SettingsPanel/Tilt");
    const std::size_t clicks = menuClicks();
    panel().Control(0);
    panel().Control(4);
    EXPECT_EQ(store.GetInt("control"), 1);
    EXPECT_EQ(mode(), InputMode::Tilt);
    EXPECT_EQ(chosen(), "Tilt");
    EXPECT_EQ(menuClicks(), clicks + 2);
}

TEST_F(Settings, TheSliderStoresTheVolumeAndTheReopenedPanelShowsIt) {
    openSettings();
    ASSERT_TRUE(get<rl::ui::Slider>("Canvas/SettingsPanel/Sound").drag(0.25f));
    EXPECT_FLOAT_EQ(store.GetFloat("sound"), 0.25f);
    EXPECT_FLOAT_EQ(world.facilities().audio.volume(), 0.25f);
    menu().BackBtnFun();
    // Moves the slider without notifying the panel, so the 0.25 read after reopening cannot be a
    // leftover position and must have been put back.
    get<rl::ui::Slider>("Canvas/SettingsPanel/Sound").setValueWithoutNotify(0.9f);
    menu().OnSettingBtnClick();
    EXPECT_FLOAT_EQ(get<rl::ui::Slider>("Canvas/SettingsPanel/Sound").value(), 0.25f);
    // And the next visit of the menu starts at that volume.
    openMenu();
    EXPECT_FLOAT_EQ(world.facilities().audio.volume(), 0.25f);
    EXPECT_FLOAT_EQ(get<rl::ui::Slider>("Canvas/SettingsPanel/Sound").value(), 0.25f);
}

TEST_F(Settings, OutsideTheMenuTheLevelControllersClickPlays) {
    // A settings panel in a scene of its own, beside a level controller with its click.
    world.registerScene({"Pause", 2, [](rl::World& w, rl::Scene&, std::string&) {
                             rl::GameObject* level = w.createObject("Gameplay");
                             level->AddComponent<rl::AudioSource>()->playOnAwake = false;
                             // Stays inactive until the level controller has its click source and
                             // sound, so the panel does not become active beside a half-built
                             // controller.
                             w.createObject("Settings")->SetActive(false);
                             return true;
                         }});
    game::MenuManager::envrmode = true;
    open("Pause");
    auto* level = at("Gameplay").AddComponent<game::Gameplay>();
    level->BtnClickSource = at("Gameplay").GetComponent<rl::AudioSource>();
    game::makeMenuSounds(world.facilities().resources);
    level->BtnClickSound = world.facilities().resources.load<rl::AudioClip>(game::menusounds::click);
    auto* settings = at("Settings").AddComponent<game::Setting_Script>();
    at("Settings").SetActive(true);
    settings->Control(1);
    // Plays are counted by the object they came from, so this shows that the click went through
    // the level's own source.
    EXPECT_EQ(plays("Gameplay", "click"), 1u);
    EXPECT_EQ(mode(), InputMode::Tilt);
}

} // namespace

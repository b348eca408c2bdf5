/*
 * Runs the level list kept under keys::levels: it draws the buttons, asks for a rewarded ad when a
 * locked one is touched, and acts on the reward. The touch leaves its purpose in _status, and
 * Level_rewarded reads it to choose between unlocking the next level and starting a trial ride.
 * Hiding the panel takes the triggers off, and showing it again redraws and puts them back.
 */
#include "menus/LevelsPanel.h"

#include "ads/AdsManager.h"
#include "game/platform/Prefs.h"
#include "menus/LevelButtons.h"
#include "menus/MenuManager.h"
#include "rl/GameObject.h"
#include "rl/ui/PointerTrigger.h"
#include "state/SavedKeys.h"

namespace game {

rl::LiveRef<LevelsPanel> LevelsPanel::instance;

namespace {
// The result refers to the panel's own fields, so use it at once and don't keep it past the
// panel's life.
LevelButtons buttonsOf(const LevelsPanel& p) {
    return {p.levels, p.lockedImg, p.played_img, p.played_lvls, p.level_status_txt_1, p.level_status_txt_2};
}
} // namespace

void LevelsPanel::Start() {
    instance = this;
    // Drawing opens buttons but does not close them, so they are all made unpressable before the
    // first draw.
    for (const auto& ref : levels) {
        if (rl::GameObject* button = ref.get()) {
            if (auto* control = button->GetComponent<rl::ui::Button>()) {
                control->interactable = false;
            }
        }
    }
    _status = level_selector::none;
    Level_UI_update();
}

// Shown again in the same visit of the menu: the triggers taken off when it was hidden come back, so
// the locked levels react again.
void LevelsPanel::OnEnable() {
    // An enable that comes before Start is ignored, as Start does the first draw itself.
    if (hasStarted()) {
        Level_UI_update();
    }
}

void LevelsPanel::OnDisable() {
    remove_event();
}

void LevelsPanel::Level_UI_update() {
    SettingsStore& store = prefs(*this);
    const int L = store.GetInt(keys::levels);
    const int P = store.GetInt(keys::levels_career);
    drawLevelButtons(
        buttonsOf(*this), L, P, [this](rl::GameObject& go) { add_event(&go); },
        [this](rl::GameObject& go, int j) { add_event_free_try(&go, j); });
    // Has to follow the draw, which sets the sprites that decide which buttons stand still.
    enable_anims();
}

void LevelsPanel::enable_anims() {
    switchLevelAnims(buttonsOf(*this), prefs(*this).GetInt(keys::levels), true);
}

void LevelsPanel::add_event(rl::GameObject* go) {
    if (!go) {
        return;
    }
    if (auto* trigger = addLevelTrigger(*go)) {
        // Reacts as soon as the pointer goes down, while the trial trigger waits for a click. The
        // listener holds a Ref, so it does nothing once the panel is gone.
        trigger->pointerDown.addListener([self = rl::Ref<LevelsPanel>(this)] {
            if (LevelsPanel* panel = self.get()) {
                panel->level_unlock_ad();
            }
        });
    }
}

void LevelsPanel::add_event_free_try(rl::GameObject* go, int j) {
    if (!go) {
        return;
    }
    if (auto* trigger = addLevelTrigger(*go)) {
        // The level index j is copied into the listener, so each button asks for its own level.
        trigger->pointerClick.addListener([self = rl::Ref<LevelsPanel>(this), j] {
            if (LevelsPanel* panel = self.get()) {
                panel->level_try_ad(j);
            }
        });
    }
}

void LevelsPanel::remove_event() {
    removeLevelTriggers(levels);
}

namespace {
// The reward comes back through a callback that may outlive the panel; the Ref then yields null
// and the reward is dropped.
CollectRewardDelegate rewardOf(LevelsPanel& panel) {
    return [self = rl::Ref<LevelsPanel>(&panel)] {
        if (LevelsPanel* p = self.get()) {
            p->Level_rewarded();
        }
    };
}
} // namespace

void LevelsPanel::level_unlock_ad() {
    if (AdsManager* a = ads()) {
        a->RequestRewarded(rewardOf(*this), RewardedPlacements::Rewarded_Level_Unlock);
    }
    _status = level_selector::unlock;
}

void LevelsPanel::level_try_ad(int lvlno) {
    if (AdsManager* a = ads()) {
        a->RequestRewarded(rewardOf(*this), RewardedPlacements::Rewarded_Level_Unlock);
    }
    MenuManager::LevelNum = lvlno;
    _status = level_selector::ride;
}

void LevelsPanel::Level_rewarded() {
    // One _status serves both kinds of request, so the latest touch decides the branch.
    switch (_status) {
    case level_selector::ride:
        // The string matches the name given to op in describe; keep the two in step when renaming.
        Invoke("delay_call", kTrialDelay);
        break;
    case level_selector::unlock:
        unlockNextCareerLevel(prefs(*this));
        // Old triggers must go before the redraw, or addLevelTrigger would keep them. If L goes
        // from 3 to 4, button 5 has to swap its trial trigger for the unlock one.
        remove_event();
        Invoke("delay_call_1", kRedrawDelay);
        break;
    case level_selector::none:
        break;
    }
}

// level_try_ad has already put the chosen level in MenuManager::LevelNum; without a live menu
// nothing starts.
void LevelsPanel::delay_call() {
    if (MenuManager* menu = MenuManager::instance.get()) {
        menu->onstoreplaybtnclick_free();
    }
}

void LevelsPanel::delay_call_1() {
    Level_UI_update();
}

void LevelsPanel::describe(rl::ClassBuilder<LevelsPanel>& c) {
    c.field("levels", &LevelsPanel::levels)
        .field("lockedImg", &LevelsPanel::lockedImg)
        .field("nextBtn", &LevelsPanel::nextBtn)
        .field("played_img", &LevelsPanel::played_img)
        .field("played_lvls", &LevelsPanel::played_lvls)
        .field("level_status_txt_1", &LevelsPanel::level_status_txt_1)
        .field("level_status_txt_2", &LevelsPanel::level_status_txt_2)
        .field("video_ad_status", &LevelsPanel::video_ad_status)
        .enumField("_status", &LevelsPanel::_status, {{"ride", 0}, {"unlock", 1}, {"none", 2}});
    c.op("Level_UI_update", &LevelsPanel::Level_UI_update)
        .op("enable_anims", &LevelsPanel::enable_anims)
        .op("add_event", &LevelsPanel::add_event)
        .op("remove_event", &LevelsPanel::remove_event)
        .op("level_unlock_ad", &LevelsPanel::level_unlock_ad)
        .op("level_try_ad", &LevelsPanel::level_try_ad)
        .op("Level_rewarded", &LevelsPanel::Level_rewarded)
        .op("delay_call", &LevelsPanel::delay_call)
        .op("delay_call_1", &LevelsPanel::delay_call_1);
}

} // namespace game

/*
 * Runs the level list kept under keys::levels2, with its own counters, buttons and chosen-level
 * variable. Drawing hands out two kinds of trigger: one asks for an ad to unlock the next level,
 * the other for an ad to try a further one. The request records its kind in _status, which
 * Level_rewarded turns into a delayed redraw or a delayed ride. Triggers live while the panel is
 * shown and are renewed by the redraw on showing it again.
 */
#include "menus/LevelsPanel1.h"

#include "ads/AdsManager.h"
#include "game/platform/Prefs.h"
#include "menus/LevelButtons.h"
#include "menus/MenuManager.h"
#include "rl/GameObject.h"
#include "rl/ui/PointerTrigger.h"
#include "state/SavedKeys.h"

namespace game {

rl::LiveRef<LevelsPanel1> LevelsPanel1::instance;

namespace {
// Binds references to the panel's fields and copies nothing, so the panel has to outlive the
// result.
LevelButtons buttonsOf(const LevelsPanel1& p) {
    return {p.levels2, p.lockedImg2, p.played_img, p.played_lvls, p.level_status_txt_1, p.level_status_txt_2};
}
} // namespace

void LevelsPanel1::Start() {
    instance = this;
    // Buttons are shut first because the draw that follows just opens those from 0 to L and leaves
    // the others as they are.
    for (const auto& ref : levels2) {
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
void LevelsPanel1::OnEnable() {
    // On a first showing before Start the buttons have not been shut yet, so drawing is left to
    // Start.
    if (hasStarted()) {
        Level_UI_update();
    }
}

void LevelsPanel1::OnDisable() {
    remove_event();
}

void LevelsPanel1::Level_UI_update() {
    SettingsStore& store = prefs(*this);
    const int L = store.GetInt(keys::levels2);
    const int P = store.GetInt(keys::levels_free);
    // With L = 4, P = 4 and ten buttons and overlays, buttons 0 to 4 are open, 0 to 3 look played,
    // 5 gets the unlock trigger and 6 to 9 the trial one.
    drawLevelButtons(
        buttonsOf(*this), L, P, [this](rl::GameObject& go) { add_event(&go); },
        [this](rl::GameObject& go, int j) { add_event_free_try(&go, j); });
    enable_anims();
}

void LevelsPanel1::enable_anims() {
    // False leaves a played button at whatever scale it had when its animation was switched off.
    switchLevelAnims(buttonsOf(*this), prefs(*this).GetInt(keys::levels2), false);
}

void LevelsPanel1::add_event(rl::GameObject* go) {
    if (!go) {
        return;
    }
    // Null means the button already has a live trigger; skipping it keeps one press from asking
    // for two ads.
    if (auto* trigger = addLevelTrigger(*go)) {
        trigger->pointerDown.addListener([self = rl::Ref<LevelsPanel1>(this)] {
            if (LevelsPanel1* panel = self.get()) {
                panel->level_unlock_ad();
            }
        });
    }
}

void LevelsPanel1::add_event_free_try(rl::GameObject* go, int j) {
    if (!go) {
        return;
    }
    if (auto* trigger = addLevelTrigger(*go)) {
        // Both captures are held by the listener itself: j stays the level of this button, and the
        // Ref turns null if the panel goes first.
        trigger->pointerClick.addListener([self = rl::Ref<LevelsPanel1>(this), j] {
            if (LevelsPanel1* panel = self.get()) {
                panel->level_try_ad(j);
            }
        });
    }
}

void LevelsPanel1::remove_event() {
    removeLevelTriggers(levels2);
}

namespace {
// Wraps the panel in a Ref because the ad may finish after the menu has been left; the reward then
// has no effect.
CollectRewardDelegate rewardOf(LevelsPanel1& panel) {
    return [self = rl::Ref<LevelsPanel1>(&panel)] {
        if (LevelsPanel1* p = self.get()) {
            p->Level_rewarded();
        }
    };
}
} // namespace

void LevelsPanel1::level_unlock_ad() {
    if (AdsManager* a = ads()) {
        a->RequestRewarded(rewardOf(*this), RewardedPlacements::Rewarded_Level_Unlock);
    }
    _status = level_selector::unlock;
}

void LevelsPanel1::level_try_ad(int lvlno) {
    if (AdsManager* a = ads()) {
        a->RequestRewarded(rewardOf(*this), RewardedPlacements::Rewarded_Level_Unlock);
    }
    // This list's choice goes to LevelNum2, apart from the LevelNum that LevelsPanel sets, so the
    // two don't overwrite each other.
    MenuManager::LevelNum2 = lvlno;
    _status = level_selector::ride;
}

void LevelsPanel1::Level_rewarded() {
    switch (_status) {
    case level_selector::ride:
        Invoke("delay_call", kTrialDelay);
        break;
    case level_selector::unlock:
        unlockNextFreeLevel(prefs(*this));
        // Clears the triggers at once, so nothing on the list asks for another ad before the
        // redraw. The redraw then places them anew from the saved level.
        remove_event();
        // delay_call_1 is looked for under this name, which describe also registers, so rename
        // both together.
        Invoke("delay_call_1", kRedrawDelay);
        break;
    case level_selector::none:
        break;
    }
}

// Runs kTrialDelay after the reward, by which time the menu may be gone; then no ride starts.
void LevelsPanel1::delay_call() {
    if (MenuManager* menu = MenuManager::instance.get()) {
        menu->onstoreplaybtnclick_free();
    }
}

void LevelsPanel1::delay_call_1() {
    Level_UI_update();
}

void LevelsPanel1::describe(rl::ClassBuilder<LevelsPanel1>& c) {
    c.field("levels2", &LevelsPanel1::levels2)
        .field("lockedImg2", &LevelsPanel1::lockedImg2)
        .field("nextBtn", &LevelsPanel1::nextBtn)
        .field("played_img", &LevelsPanel1::played_img)
        .field("played_lvls", &LevelsPanel1::played_lvls)
        .field("level_status_txt_1", &LevelsPanel1::level_status_txt_1)
        .field("level_status_txt_2", &LevelsPanel1::level_status_txt_2)
        .field("video_ad_status", &LevelsPanel1::video_ad_status)
        .enumField("_status", &LevelsPanel1::_status, {{"ride", 0}, {"unlock", 1}, {"none", 2}});
    c.op("Level_UI_update", &LevelsPanel1::Level_UI_update)
        .op("enable_anims", &LevelsPanel1::enable_anims)
        .op("add_event", &LevelsPanel1::add_event)
        .op("remove_event", &LevelsPanel1::remove_event)
        .op("level_unlock_ad", &LevelsPanel1::level_unlock_ad)
        .op("level_try_ad", &LevelsPanel1::level_try_ad)
        .op("Level_rewarded", &LevelsPanel1::Level_rewarded)
        .op("delay_call", &LevelsPanel1::delay_call)
        .op("delay_call_1", &LevelsPanel1::delay_call_1);
}

} // namespace game

/*
 * Draws a list of level buttons from two saved counters, animates them and manages their pointer
 * triggers. Drawing comes before animating, because both tell a played button by the sprite that
 * drawing sets. The trigger helpers keep a button from getting a second live trigger, which lets a
 * panel redraw as often as it likes without stacking listeners.
 */
#include "menus/LevelButtons.h"

#include "rl/GameObject.h"
#include "rl/World.h"
#include "rl/anim/Animator.h"
#include "rl/ui/Button.h"
#include "rl/ui/Image.h"
#include "rl/ui/PointerTrigger.h"
#include "rl/ui/Text.h"

#include <algorithm>
#include <cstdint>

namespace game {

namespace {

// Null stands for an index outside the list as well as for an empty reference. The index is 64
// bits wide so that L + 1 cannot overflow even when L is the largest int.
rl::GameObject* at(const std::vector<rl::Ref<rl::GameObject>>& list, std::int64_t i) {
    if (i < 0 || i >= static_cast<std::int64_t>(list.size())) {
        return nullptr;
    }
    return list[static_cast<std::size_t>(i)].get();
}

rl::GameObject* firstChild(rl::GameObject* o) {
    return o && !o->children().empty() ? o->children().front() : nullptr;
}

void caption(const std::vector<rl::Ref<rl::GameObject>>& overlays, std::int64_t i, const std::string& text) {
    if (rl::GameObject* child = firstChild(at(overlays, i))) {
        if (auto* t = child->GetComponent<rl::ui::Text>()) {
            t->text = text;
        }
    }
}

// Played is read from the sprite, not from P, so it holds once drawLevelButtons has set the
// sprites.
bool isPlayed(rl::GameObject* button, const std::string& played_img) {
    const auto* image = button ? button->GetComponent<rl::ui::Image>() : nullptr;
    return image && image->sprite == played_img;
}

void setAnim(rl::GameObject* button, bool on) {
    if (auto* anim = button ? button->GetComponent<rl::Animator>() : nullptr) {
        anim->setEnabled(on);
    }
}

} // namespace

// The 20 is fixed text and does not follow the number of buttons.
std::string levelProgressText(int L) {
    return "<color=yellow>" + std::to_string(L) + "</color> / 20";
}

void drawLevelButtons(const LevelButtons& b, int L, int P, const std::function<void(rl::GameObject&)>& unlock,
                      const std::function<void(rl::GameObject&, int)>& trial) {
    if (b.played_lvls) {
        b.played_lvls->text = levelProgressText(L);
    }
    const auto buttons = static_cast<std::int64_t>(b.levels.size());
    const auto overlays = static_cast<std::int64_t>(b.lockedImg.size());
    const std::int64_t open = L;
    // Past the ends of both arrays a turn of the loop changes nothing, so a counter from a damaged save
    // costs no more than the arrays are long.
    const std::int64_t last = std::min(open, std::max(buttons, overlays));
    // The bound is inclusive: L = 0 opens button 0, L = 3 opens buttons 0 to 3, and a negative L
    // opens none.
    for (std::int64_t i = 0; i <= last; ++i) {
        if (rl::GameObject* button = at(b.levels, i)) {
            if (auto* control = button->GetComponent<rl::ui::Button>()) {
                control->interactable = true;
            }
            if (rl::GameObject* child = firstChild(button)) {
                child->SetActive(true);
            }
        }
        if (rl::GameObject* overlay = at(b.lockedImg, i)) {
            overlay->SetActive(false);
        }
        // The index does not depend on i, so unlock is called for the same button on each turn and
        // has to put up with repeats, as addLevelTrigger does.
        if (rl::GameObject* next = at(b.levels, open + 1)) {
            unlock(*next);
        }
        // Later turns overwrite earlier ones. With L = 3, turn 2 puts the second text on overlay
        // 4, then turn 3 replaces it with the first text and puts the second on overlay 5.
        caption(b.lockedImg, i + 1, b.level_status_txt_1);
        caption(b.lockedImg, i + 2, b.level_status_txt_2);
    }
    const std::int64_t played = std::min<std::int64_t>(P, buttons);
    for (std::int64_t i = 0; i < played; ++i) {
        if (rl::GameObject* button = at(b.levels, i)) {
            if (auto* image = button->GetComponent<rl::ui::Image>()) {
                image->sprite = b.played_img;
            }
        }
    }
    // Must follow the sprite loop, since isPlayed reads its result. With L = 3, P = 2 and six
    // buttons and overlays, trial is called for 2, 4 and 5; button 4 was offered to unlock first,
    // so a trigger added there makes addLevelTrigger refuse the trial one.
    for (std::int64_t k = 2; k < buttons; ++k) {
        rl::GameObject* button = at(b.levels, k);
        if (button && k < overlays && k != open && !isPlayed(button, b.played_img)) {
            trial(*button, static_cast<int>(k));
        }
    }
}

void switchLevelAnims(const LevelButtons& b, int L, bool resetPlayedScale) {
    const std::int64_t last = std::min<std::int64_t>(L, static_cast<std::int64_t>(b.levels.size()));
    for (std::int64_t i = 0; i <= last; ++i) {
        rl::GameObject* button = at(b.levels, i);
        if (!button) {
            continue;
        }
        if (isPlayed(button, b.played_img)) {
            setAnim(button, false);
            if (resetPlayedScale) {
                button->transform().setLocalScale({1, 1, 1});
            }
        } else {
            // Buttons are visited in rising order, so a played button switched on by its unplayed
            // neighbour is switched off again on its own turn. Button L + 1 pulses when L is not
            // played.
            setAnim(button, true);
            setAnim(at(b.levels, i + 1), true);
        }
    }
}

rl::ui::PointerTrigger* levelTrigger(rl::GameObject& button) {
    // A trigger being taken off is switched off at once, though it goes only at the end of the frame.
    for (auto* t : button.GetComponents<rl::ui::PointerTrigger>()) {
        if (t->enabled()) {
            return t;
        }
    }
    return nullptr;
}

rl::ui::PointerTrigger* addLevelTrigger(rl::GameObject& button) {
    if (levelTrigger(button)) {
        return nullptr;
    }
    return button.AddComponent<rl::ui::PointerTrigger>();
}

void removeLevelTriggers(const std::vector<rl::Ref<rl::GameObject>>& levels) {
    for (const auto& ref : levels) {
        rl::GameObject* button = ref.get();
        if (!button) {
            continue;
        }
        for (auto* t : button->GetComponents<rl::ui::PointerTrigger>()) {
            t->pointerDown.removeAllListeners();
            t->pointerClick.removeAllListeners();
            // levelTrigger skips disabled triggers, so a redraw later in this frame can add a new
            // one; otherwise it would find the dying trigger and add nothing.
            t->setEnabled(false);
            button->world().destroy(t);
        }
    }
}

} // namespace game

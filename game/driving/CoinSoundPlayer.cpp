/*
 * Sets up the level-complete panel each time it is enabled, from the driving mode and the level
 * number of that mode's track. Two separate checks, trial level and last level, each switch off
 * their own buttons and share one caption. Unassigned references are skipped, so a panel may lack
 * any of them.
 */
#include "driving/CoinSoundPlayer.h"

#include "driving/DrivingMode.h"
#include "driving/LevelPanelStatus.h"
#include "game/platform/Prefs.h"
#include "state/SavedKeys.h"

namespace game {

namespace {

void disable(const rl::Ref<rl::ui::Button>& button) {
    if (rl::ui::Button* b = button.get()) {
        b->interactable = false;
    }
}

} // namespace

void CoinSoundPlayer::describe(rl::ClassBuilder<CoinSoundPlayer>& c) {
    c.field("Src", &CoinSoundPlayer::Src)
        .field("clip", &CoinSoundPlayer::clip)
        .field("complete_clip", &CoinSoundPlayer::complete_clip)
        .field("next_btn", &CoinSoundPlayer::next_btn)
        .field("restart_btn", &CoinSoundPlayer::restart_btn)
        .field("next_txt", &CoinSoundPlayer::next_txt)
        .field("fade_out", &CoinSoundPlayer::fade_out)
        .field("nxt_btn", &CoinSoundPlayer::nxt_btn)
        .op("PlaySound", &CoinSoundPlayer::PlaySound);
}

void CoinSoundPlayer::OnEnable() {
    const DrivingMode mode = drivingMode();
    const bool trial = (mode == DrivingMode::career && careerLevelIsTrial()) ||
                       (mode == DrivingMode::freeMode && freeLevelIsTrial());
    if (trial) {
        // The trial case works on next_btn, the last-level case further down on nxt_btn; these are
        // separate references, while next_txt serves both.
        disable(next_btn);
        disable(restart_btn);
        if (rl::ui::Text* caption = next_txt.get()) {
            caption->color = fade_out;
        }
    }
    if (clickSoundAllowed(prefs(*this))) {
        if (rl::AudioSource* jingle = complete_clip.get()) {
            jingle->Play();
        }
    }
    const int lastLevel = kLevelsPerTrack - 1;
    // If a track had 10 levels, lastLevel would be 9 and the test LevelNum > 8, so index 9 and
    // anything above counts as last. Free drive matches neither half.
    const bool lastOfTrack = (mode == DrivingMode::career && MenuManager::LevelNum > lastLevel - 1) ||
                             (mode == DrivingMode::freeMode && MenuManager::LevelNum2 > lastLevel - 1);
    if (lastOfTrack) {
        disable(nxt_btn);
        if (rl::ui::Text* caption = next_txt.get()) {
            caption->color = fade_out;
        }
    }
}

void CoinSoundPlayer::PlaySound() {
    if (rl::AudioSource* source = Src.get(); source && clip) {
        source->PlayOneShot(clip);
    }
}

} // namespace game

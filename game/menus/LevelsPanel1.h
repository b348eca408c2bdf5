#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/ui/Button.h"
#include "rl/ui/Text.h"

#include <string>
#include <vector>

namespace game {

// The free-mode track's level list, on the menu's `SignMode` panel. From the saved counters
// "levels2" (the highest open level L) and "levels_free" (the played count P) it draws every button as
// played, open or locked, and lets the first locked level be opened for good, or a later one played once,
// after a rewarded video. The driving scene reads `_status` through `instance` after the menu scene
// is gone, to tell a trial from ordinary play.
class LevelsPanel1 : public rl::Component {
public:
    enum class level_selector { ride = 0, unlock = 1, none = 2 };

    static constexpr float kRedrawDelay = 0.15f; // after an unlock, scaled seconds
    static constexpr float kTrialDelay = 0.25f;  // after a trial's video, scaled seconds

    static rl::LiveRef<LevelsPanel1> instance;
    std::vector<rl::Ref<rl::GameObject>> levels2;
    std::vector<rl::Ref<rl::GameObject>> lockedImg2;
    rl::Ref<rl::ui::Button> nextBtn;
    std::string played_img;
    rl::Ref<rl::ui::Text> played_lvls;
    std::string level_status_txt_1;
    std::string level_status_txt_2;
    level_selector _status = level_selector::none;
    rl::Ref<rl::GameObject> video_ad_status;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void Level_UI_update();
    void enable_anims();
    // The unlock trigger: a press on `go` asks for the video that opens the next level.
    void add_event(rl::GameObject* go);
    // The trial trigger: a click on `go` asks for the video that lets level `j` be played once.
    void add_event_free_try(rl::GameObject* go, int j);
    void remove_event();
    void level_unlock_ad();
    void level_try_ad(int lvlno);
    void Level_rewarded();
    void delay_call();
    void delay_call_1();

    static void describe(rl::ClassBuilder<LevelsPanel1>& c);
};

} // namespace game

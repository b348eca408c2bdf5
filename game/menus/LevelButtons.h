#pragma once

#include "rl/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace rl {
class GameObject;
namespace ui {
class PointerTrigger;
class Text;
} // namespace ui
} // namespace rl

namespace game {

// The level buttons of one track's list, as a level panel draws them. A level button is an object
// with a button, an image and an animation controller; its first child shows once the level is open.
// Each button has a lock overlay whose first child carries a caption.
struct LevelButtons {
    const std::vector<rl::Ref<rl::GameObject>>& levels;
    const std::vector<rl::Ref<rl::GameObject>>& lockedImg;
    const std::string& played_img;
    const rl::Ref<rl::ui::Text>& played_lvls;
    const std::string& level_status_txt_1;
    const std::string& level_status_txt_2;
};

// Draws the buttons from the track's highest open level L and played count P: the progress text,
// buttons 0 to L open with their overlays hidden, the captions on the two overlays after L, the
// played look on buttons 0 to P-1; `unlock` is asked to put the unlock trigger on button L+1 and
// `trial` the trial trigger on every further button from index 2 up that isn't L and isn't played.
// Indices past the end of the arrays are skipped.
void drawLevelButtons(const LevelButtons& b, int L, int P, const std::function<void(rl::GameObject&)>& unlock,
                      const std::function<void(rl::GameObject&, int)>& trial);

// The attention animations: a played button among 0 to L stands still (with its scale reset to 1 when
// asked), any other one pulses together with the button after it.
void switchLevelAnims(const LevelButtons& b, int L, bool resetPlayedScale);

// The pointer trigger a panel put on a button, if it still has one.
rl::ui::PointerTrigger* levelTrigger(rl::GameObject& button);
// Adds a pointer trigger to a button that has none; null when it already has one.
rl::ui::PointerTrigger* addLevelTrigger(rl::GameObject& button);
// Takes the pointer trigger off every level button: it stops reacting at once and goes at the end of
// the frame.
void removeLevelTriggers(const std::vector<rl::Ref<rl::GameObject>>& levels);

// "<color=yellow>L</color> / 20".
std::string levelProgressText(int L);

} // namespace game

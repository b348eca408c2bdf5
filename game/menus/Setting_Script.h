#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/ui/Button.h"
#include "rl/ui/Slider.h"

#include <string>

namespace game {

// The settings panel: the master-volume slider and the choice of steering (on-screen wheel, tilt or
// arrow buttons). Both are stored and applied at once. The same panel serves the menu and the driving
// scene; only whose click it plays differs.
class Setting_Script : public rl::Component {
public:
    rl::Ref<rl::ui::Slider> Sound;
    std::string selected_img;
    std::string unselected_img;
    rl::Ref<rl::ui::Button> steer;
    rl::Ref<rl::ui::Button> tilt;
    rl::Ref<rl::ui::Button> buttons;

    void OnEnable() override;

    void gameplay_once();
    void onvalue_changed();
    void Control(int i);

    static void describe(rl::ClassBuilder<Setting_Script>& c);

private:
    // Applies a stored control value 1, 2 or 3 (0 counts as the wheel); false for any other.
    bool apply(int control);
    void click();
};

} // namespace game

#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"

namespace rl {
class GameObject;
}

namespace game {

// A timed reminder panel of the menu: while it is shown it counts down, then either shows a follow-up
// panel (the ad-screen form, after 4 s with the default timer) or hides itself (after 8 s).
class Notify : public rl::Component {
public:
    int timer = 3;             // countdown steps left
    bool notification = false; // not used by any operation
    bool adscreen = false;     // the ad-screen form
    rl::Ref<rl::GameObject> notification_panel;

    void OnEnable() override;
    void OnDisable() override;

    void count_down();
    void notifiy_done();
    // Stops the countdown without its end action; the panel stays as it is.
    void cancel_check();

    static void describe(rl::ClassBuilder<Notify>& c);

private:
    void setMenuTimer(bool value);
};

} // namespace game

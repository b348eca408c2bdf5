#pragma once

#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"
#include "rl/ui/Text.h"

namespace game {

// A self-contained "ad is coming" panel: it counts down on real time while shown and, when nothing
// came, says so and offers its buttons (retry, cancel). It asks the ads manager for nothing itself.
class AdChecker : public rl::Component {
public:
    static constexpr const char* kWaiting = "Please Wait Ad is Loading";
    static constexpr const char* kNoAd = "No Ad is available at this moment";

    rl::Ref<rl::ui::Text> status_txt;   // second status line
    rl::Ref<rl::ui::Text> status_txt_1; // main status line
    int timer = 10;                     // countdown steps left
    bool once = false;                  // the waiting text has been set for this showing
    rl::Ref<rl::GameObject> btns;       // offered when no ad came
    rl::Ref<rl::GameObject> timer_obj;  // the countdown visual

    void OnEnable() override;
    void OnDisable() override;

    void retry_ad_call();
    void cancel_ad();
    void cross_panel();
    void req();
    void no_ad_case();

    static void describe(rl::ClassBuilder<AdChecker>& c);

private:
    rl::Routine countdown();
    void write(const rl::Ref<rl::ui::Text>& label, const char* text);
};

} // namespace game

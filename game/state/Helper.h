#pragma once

#include "rl/AsyncOperation.h"
#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/tween/Tween.h"
#include "rl/ui/Image.h"
#include "rl/ui/Text.h"

#include <memory>
#include <optional>

namespace game {

// The loading bar of the first scene. When it first runs there, it fills the bar over 10 s of game
// time while the menu scene loads behind it, held back; when the bar is full it asks for the splash
// interstitial and lets the menu in. Elsewhere it does nothing.
class Helper : public rl::Component {
public:
    static constexpr float kFillSeconds = 10.0f;

    rl::Ref<rl::GameObject> _ad_checker;
    rl::Ref<rl::ui::Text> loading_percent;
    rl::Ref<rl::ui::Image> loadingSlider;

    void Start() override;

    // Fills the bar on from where it stands to full over `newTimer` seconds (the consent step calls it
    // with the configured loading time once consent has been gathered).
    void RestartLoading(float newTimer);
    void increment_number();
    void btn_enable();

    // Where the percent counter stands.
    int percent() const { return num; }

    static void describe(rl::ClassBuilder<Helper>& c);

private:
    void fill(float from, float seconds);
    void LoadScene();

    std::shared_ptr<rl::AsyncOperation> asyncLoad;
    rl::TweenHandle loadingTween;
    int num = 0;
    bool started_ = false;                // the bar runs (it first ran in the first scene)
    std::optional<float> pendingSeconds_; // a restart asked for before the bar started
};

} // namespace game

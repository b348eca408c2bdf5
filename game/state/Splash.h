#pragma once

#include "rl/AsyncOperation.h"
#include "rl/Component.h"
#include "rl/Ref.h"
#include "rl/Reflection.h"
#include "rl/Routine.h"
#include "rl/ui/Button.h"
#include "rl/ui/Image.h"

#include <memory>
#include <string>

namespace game {

// The first scene's splash: keeps the screen awake, takes the privacy notice, then swaps the splash
// screen for the loading screen and, after `timer` seconds of real time, loads the menu scene. The
// loading bar (Helper) loads the menu too, held back until the bar is full; the two share one load,
// which the first of them to end lets in, so the menu comes in once.
class Splash : public rl::Component {
public:
    rl::Ref<rl::GameObject> SplashScreen;
    rl::Ref<rl::GameObject> LoadingPanel;
    rl::Ref<rl::GameObject> PrivacyObj;
    rl::Ref<rl::ui::Button> SubmitBtn;
    rl::Ref<rl::ui::Image> LodingImg;
    rl::Ref<rl::GameObject> ad_load;
    float timer = 0;
    // The privacy policy page, opened in the system browser.
    std::string privacyPolicyUrl = "https://routeline.example/privacy";

    void Start() override;

    // The submit button of the privacy notice, with the wait before the loading screen shows.
    void SubmitBtnClick(float wait);
    void PolicyLinkOpen();

    static void describe(rl::ClassBuilder<Splash>& c);

private:
    rl::Routine ActiveLoading(float wait);
    rl::Routine LoadYourAsyncScene();
    void hideNotice();

    std::shared_ptr<rl::AsyncOperation> asyncLoad;
};

} // namespace game

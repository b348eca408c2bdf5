#pragma once

#include "backends/desktop/EventHandler.h"
#include "backends/desktop/UiPainter.h"
#include "backends/desktop/UiPass.h"
#include "rl/ui/Layout.h"

#include <optional>
#include <string>
#include <vector>

namespace backends {
class SandboxAdNetwork;
class SandboxConsent;
} // namespace backends

namespace app {

// What the sandbox ads network and consent flow put on the screen, drawn over the game: the banner
// strips at their places and sizes, the full-screen test ad's card (its format and unit id, the
// countdown, the reward line of a rewarded ad, the close button once it may be closed) and the
// consent and privacy-options forms as dialogs. The player's clicks, taps and keys on them (Return
// and Escape, or a controller's A and B through the focus commands) drive the sandbox, which sends
// the game the same events as a headless run; while a card or a form is up it takes every press.
class AdOverlay final : public backends::UiPass, public backends::EventHandler {
public:
    AdOverlay(backends::SandboxAdNetwork* ads, backends::SandboxConsent* consent);

    void drawUi(const rl::World& world, int width, int height) override;
    bool handleEvent(const SDL_Event& event, rl::World& world, backends::DesktopWindow& window) override;
    void beforeFrame(rl::World& world, backends::DesktopWindow& window) override;

    // The overlay's buttons as they are now, by name ("close", "ad", "consent", "decline"), in pixels
    // from the top-left corner of a window of that size; for the window's own tests.
    struct Target {
        std::string name;
        rl::ui::Rect rect; // from the bottom-left, as drawn
    };
    std::vector<Target> targets(int width, int height) const;
    // Presses the named button as a click on it would. False when it isn't there.
    bool press(const std::string& name);

private:
    backends::SandboxAdNetwork* ads_;
    backends::SandboxConsent* consent_;
    backends::UiPainter painter_;
};

} // namespace app

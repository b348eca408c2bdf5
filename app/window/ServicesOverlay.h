#pragma once

#include "backends/desktop/EventHandler.h"
#include "backends/desktop/UiPainter.h"
#include "backends/desktop/UiPass.h"
#include "rl/ui/Focus.h"
#include "rl/ui/Layout.h"

#include <cstddef>
#include <string>
#include <vector>

namespace backends {
class DesktopReview;
class DesktopShareDialog;
} // namespace backends

namespace app {

// The desktop's stand-ins for the store's rating card and the system share sheet, drawn over the game
// while they are up: the card with its five stars, Not now and Submit; the share dialog with the
// subject, the store page's link, Copy and Close. They are answered as the sandbox's dialogs are: a
// click or a tap on a button, the keyboard (Tab, Shift+Tab and the arrows move a yellow focus,
// Return presses it, Escape leaves), a controller's D-pad, A and B through the focus commands. While
// one is up it takes every press, so nothing reaches the game behind it.
class ServicesOverlay final : public backends::UiPass, public backends::EventHandler {
public:
    ServicesOverlay(backends::DesktopReview* review, backends::DesktopShareDialog* share);

    void drawUi(const rl::World& world, int width, int height) override;
    bool handleEvent(const SDL_Event& event, rl::World& world, backends::DesktopWindow& window) override;
    void beforeFrame(rl::World& world, backends::DesktopWindow& window) override;

    // Whether the card or the dialog is up (and takes the presses).
    bool up() const;

    // The overlay's buttons as they are now, by name ("star1" to "star5", "not-now", "submit"; "copy",
    // "close"), in pixels from the bottom-left corner of a window of that size; for the window's tests.
    struct Target {
        std::string name;
        rl::ui::Rect rect;
    };
    std::vector<Target> targets(int width, int height) const;
    // Presses the named button as a click on it would. False when it isn't there (or does nothing:
    // Submit before a star is chosen).
    bool press(const std::string& name, rl::World& world);
    // A focus command of the keyboard or a controller. False when nothing is up to take it.
    bool navigate(rl::ui::NavCommand command, rl::World& world);

    // The stars chosen on the card that is up (0 before the player picks one).
    int chosenStars() const { return stars_; }
    // The name of the focused button, empty when none is up.
    std::string focusedName() const;

private:
    enum class Showing { None, Card, Share };
    Showing showing() const;
    // A card or a dialog that came up since the last look starts from its first state.
    void follow();
    std::vector<std::string> names() const;

    backends::DesktopReview* review_;
    backends::DesktopShareDialog* share_;
    backends::UiPainter painter_;
    int stars_ = 0;
    std::size_t focus_ = 0;
    bool focusShown_ = false; // drawn once a key or a controller moved it; a click hides it
    bool copiedHere_ = false; // Copy was pressed on the dialog that is up
    Showing last_ = Showing::None;
    int cardsSeen_ = 0;
    std::size_t dialogsSeen_ = 0;
};

} // namespace app

#pragma once

#include "backends/desktop/EventHandler.h"
#include "backends/desktop/UiPainter.h"
#include "backends/desktop/UiPass.h"

#include <cstdint>
#include <string>

namespace app {

class GameHost;

// F9 in the window: the sandbox network goes offline, or comes back online, as a scenario's `network`
// line sets it, so that a player can see what the game does without the internet (the no-network
// panel, its retry) and with it again. A short line at the top of the screen says what the network is
// now. A run being recorded keeps its network: a replay could not follow the switch.
class NetworkKey final : public backends::UiPass, public backends::EventHandler {
public:
    explicit NetworkKey(GameHost& host) : host_(host) {}

    bool handleEvent(const SDL_Event& event, rl::World& world, backends::DesktopWindow& window) override;
    void drawUi(const rl::World& world, int width, int height) override;

    // What F9 does: switches the network and says so. Returns the line shown.
    std::string toggle(rl::World& world);
    // The line on the screen now, empty once it has gone (after a few seconds of real time).
    std::string toast() const;

private:
    GameHost& host_;
    backends::UiPainter painter_;
    std::string toast_;
    std::uint64_t toastUntil_ = 0; // SDL ticks
};

} // namespace app

#include "window/NetworkKey.h"

#include "backends/net/HttpProbe.h"
#include "host/GameHost.h"
#include "rl/Facilities.h"
#include "rl/World.h"
#include "rl/device/Application.h"

#include <SDL.h>
#include <algorithm>

namespace app {

namespace {

constexpr std::uint64_t kToastMs = 3000;

constexpr rl::Color rgb(int hex, float a = 1.0f) {
    return rl::Color::rgb(hex, a);
}

} // namespace

bool NetworkKey::handleEvent(const SDL_Event& e, rl::World& world, backends::DesktopWindow&) {
    if ((e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) || e.key.keysym.sym != SDLK_F9) {
        return false;
    }
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        toggle(world);
    }
    return true;
}

std::string NetworkKey::toggle(rl::World& world) {
    std::string line;
    if (host_.options().repeatable) {
        line = "The network stays as it is while the run is recorded";
    } else {
        const bool offline =
            world.facilities().application.internetReachability == rl::NetworkReachability::NotReachable;
        host_.setNetwork(offline ? rl::NetworkReachability::ReachableViaLocalAreaNetwork
                                 : rl::NetworkReachability::NotReachable);
        line = offline ? "Sandbox network online (F9)" : "Sandbox network offline (F9)";
        if (backends::HttpProbe* http = host_.httpProbe();
            http && !http->address(game::ProbeAddress::Main).empty()) {
            // Real probes go to a real server, which the key can't take away.
            line += ": the probes go to " + http->address(game::ProbeAddress::Main);
        }
        rl::logFromFrontEnd(world, rl::LogLevel::Info, line);
    }
    toast_ = line;
    toastUntil_ = SDL_GetTicks64() + kToastMs;
    return line;
}

std::string NetworkKey::toast() const {
    return SDL_GetTicks64() < toastUntil_ ? toast_ : std::string();
}

void NetworkKey::drawUi(const rl::World&, int width, int height) {
    const std::string line = toast();
    if (line.empty() || !painter_.begin(width, height)) {
        return;
    }
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    // Two of the game's canvas units at 1280x720, as many in the same window upright.
    const float u = 2.0f * std::max(std::min(W / 1280.0f, H / 720.0f), std::min(W / 720.0f, H / 1280.0f));
    // A long line (with the probes' address) takes two.
    const bool twoLines = line.size() > 40;
    const float w = std::min(W - 24 * u, twoLines ? 320 * u : 230 * u), h = twoLines ? 34 * u : 18 * u;
    // Low in the middle, where toasts go: between the menu's store button and its bottom row, just
    // above the driving screen's speedometer; over the game and its dialogs.
    const rl::ui::Rect r{(W - w) * 0.5f, std::min(66 * u, H * 0.5f), w, h};
    painter_.rect(r, rgb(0x1c2331, 0.92f), rgb(0x0e131c, 0.92f), h * 0.5f, rgb(0xffffff, 0.5f), 1.5f * u);
    painter_.text(line, {r.x + 10 * u, r.y, r.w - 20 * u, r.h}, 11 * u, rgb(0xffffff));
    painter_.end();
}

} // namespace app

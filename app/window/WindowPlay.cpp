#include "window/WindowPlay.h"

#include "backends/desktop/DesktopInput.h"
#include "backends/desktop/DesktopLoop.h"
#include "backends/desktop/DesktopWindow.h"
#include "host/GameHost.h"
#include "rl/Facilities.h"
#include "rl/Log.h"
#include "scenario/ScenarioWindow.h"

#include <cstdlib>
#include <iostream>

namespace app {

namespace {

// The window of a scenario run: it draws every frame and answers the window steps.
class ScenarioWindowAdapter final : public ScenarioWindow {
public:
    explicit ScenarioWindowAdapter(backends::DesktopWindow& window) : window_(window) {}

    void attach(rl::World& world) override { window_.attach(world); }
    bool screenshot(const std::filesystem::path& file, std::string& error) override {
        const bool ok = window_.saveScreenshot(file, error);
        if (ok) {
            rl::logInfo("Screenshot saved to " + file.string());
        }
        return ok;
    }
    rl::Color pixel(int x, int y) override { return picture().pixel(x, y); }
    rl::Color regionMean(int x, int y, int w, int h) override { return picture().mean(x, y, w, h); }
    int width() const override { return window_.width(); }
    int height() const override { return window_.height(); }

private:
    // One picture per frame serves every check of that frame.
    const backends::Image& picture() {
        rl::World* w = window_.world();
        const std::int64_t frame = w ? w->time().frameCount : -1;
        if (frame != frame_ || picture_.empty()) {
            picture_ = window_.capture();
            frame_ = frame;
        }
        return picture_;
    }

    backends::DesktopWindow& window_;
    backends::Image picture_;
    std::int64_t frame_ = -2;
};

} // namespace

bool parseWindowSize(const std::string& text, int& width, int& height) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() || text.size() > 11) {
        return false;
    }
    const std::string w = text.substr(0, x);
    const std::string h = text.substr(x + 1);
    if (w.find_first_not_of("0123456789") != std::string::npos ||
        h.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    width = std::atoi(w.c_str());
    height = std::atoi(h.c_str());
    return width >= 64 && height >= 64 && width <= 16384 && height <= 16384;
}

int playInWindow(const HostOptions& hostOptions, const WindowPlayOptions& wo) {
    backends::WindowOptions options;
    options.width = wo.width;
    options.height = wo.height;
    options.fullscreen = wo.fullscreen;
    options.screenshotDir = hostOptions.dataDir;
    std::string error;
    auto window = backends::DesktopWindow::open(options, error);
    if (!window) {
        std::cerr << "routeline: " << error << "; play without a window with: routeline --headless\n";
        return 2;
    }
    HostOptions ho = hostOptions;
    ho.realClock = true;
    GameHost host(ho);
    rl::World& world = host.createWorld();
    backends::DesktopInput input;
    window->addEventHandler(&input);
    window->attach(world);
    rl::logInfo("Routeline: the game window is open (" + std::to_string(window->width()) + "x" +
                std::to_string(window->height()) + ")");
    if (wo.onWorldMade && !wo.onWorldMade(host)) {
        return 2;
    }
    if (!host.startFirstScene()) {
        return 1;
    }
    const int code = backends::runWindowLoop(world, *window);
    if (wo.onEnd) {
        wo.onEnd(host);
    }
    return code;
}

int simInWindow(const std::filesystem::path& file, RunnerOptions options) {
    backends::WindowOptions wopts;
    wopts.vsync = false;       // frames as fast as they draw
    wopts.followFocus = false; // the script says when the game goes to the background
    wopts.feedDevices = false; // ... and what the player presses
    wopts.title = "Routeline: " + file.filename().string();
    wopts.screenshotDir = options.dataDir;
    std::string error;
    auto window = backends::DesktopWindow::open(wopts, error);
    if (!window) {
        std::cerr << "routeline: " << error << "; play the scenario headless without --window\n";
        return 2;
    }
    ScenarioWindowAdapter adapter(*window);
    options.window = &adapter;
    return runScenarioFile(file, options);
}

} // namespace app

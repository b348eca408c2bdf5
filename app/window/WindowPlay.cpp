#include "window/WindowPlay.h"

#include "backends/ads/SandboxAdNetwork.h"
#include "backends/ads/SandboxConsent.h"
#include "backends/desktop/DesktopAudio.h"
#include "backends/desktop/DesktopClipboard.h"
#include "backends/desktop/DesktopGamepad.h"
#include "backends/desktop/DesktopInput.h"
#include "backends/desktop/DesktopLoop.h"
#include "backends/desktop/DesktopTilt.h"
#include "backends/desktop/DesktopTouch.h"
#include "backends/desktop/DesktopWindow.h"
#include "backends/desktop/UiRenderer.h"
#include "host/GameHost.h"
#include "rl/Facilities.h"
#include "rl/Log.h"
#include "scenario/ScenarioWindow.h"
#include "window/AdOverlay.h"
#include "window/NetworkKey.h"
#include "window/ServicesOverlay.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <iostream>

namespace app {

namespace {

// The window of a scenario run: it draws every frame and answers the window steps.
class ScenarioWindowAdapter final : public ScenarioWindow {
public:
    explicit ScenarioWindowAdapter(backends::DesktopWindow& window) : window_(window) {}

    void attach(GameHost& host, rl::World& world) override {
        window_.attach(world);
        // The sandbox's cards and forms, the rating card and the share dialog are drawn as they come
        // and go by themselves; the F9 line over them all.
        for (backends::UiPass* pass :
             {static_cast<backends::UiPass*>(overlay_.get()), static_cast<backends::UiPass*>(services_.get()),
              static_cast<backends::UiPass*>(networkKey_.get())}) {
            if (pass) {
                window_.removeUiPass(pass);
            }
        }
        overlay_ = std::make_unique<AdOverlay>(host.adNetwork(), host.consent());
        services_ = std::make_unique<ServicesOverlay>(host.review(), host.shareDialog());
        networkKey_ = std::make_unique<NetworkKey>(host);
        window_.addUiPass(services_.get());
        window_.addUiPass(overlay_.get());
        window_.addUiPass(networkKey_.get());
        host.useClipboard(clipboard_);
    }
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
    void click(int x, int y) override {
        mouse(MouseStep::Move, x, y);
        mouse(MouseStep::Down, x, y);
        mouse(MouseStep::Up, x, y);
    }
    void mouse(MouseStep step, int x, int y) override {
        rl::World* world = window_.world();
        if (!world) {
            return;
        }
        SDL_Window* sdlWindow = static_cast<SDL_Window*>(window_.sdlWindow());
        // SDL counts mouse places in window points; the step in the picture's pixels.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(sdlWindow, &ww, &wh);
        const int px = window_.width() > 0 ? x * ww / window_.width() : x;
        const int py = window_.height() > 0 ? y * wh / window_.height() : y;
        SDL_Event e{};
        if (step == MouseStep::Move) {
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = SDL_GetWindowID(sdlWindow);
            e.motion.state = buttonHeld_ ? SDL_BUTTON_LMASK : 0;
            e.motion.x = px;
            e.motion.y = py;
        } else {
            buttonHeld_ = step == MouseStep::Down;
            e.type = buttonHeld_ ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = SDL_GetWindowID(sdlWindow);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = buttonHeld_ ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = px;
            e.button.y = py;
        }
        deliver(e, *world);
    }
    bool key(const std::string& name) override {
        rl::World* world = window_.world();
        static const std::pair<const char*, SDL_Keycode> kKeys[] = {
            {"F9", SDLK_F9},     {"Tab", SDLK_TAB},       {"Shift+Tab", SDLK_TAB},
            {"Left", SDLK_LEFT}, {"Right", SDLK_RIGHT},   {"Up", SDLK_UP},
            {"Down", SDLK_DOWN}, {"Return", SDLK_RETURN}, {"Escape", SDLK_ESCAPE}};
        const auto it =
            std::find_if(std::begin(kKeys), std::end(kKeys), [&](const auto& k) { return name == k.first; });
        if (!world || it == std::end(kKeys)) {
            return false;
        }
        const bool shift = name == "Shift+Tab";
        for (const bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window_.sdlWindow()));
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = it->second;
            e.key.keysym.scancode = SDL_GetScancodeFromKey(it->second);
            e.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
            deliver(e, *world);
        }
        return true;
    }
    std::string systemClipboard() override {
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }
    bool navigate(rl::ui::NavCommand command) override {
        rl::World* world = window_.world();
        return world && services_ && services_->navigate(command, *world);
    }
    void playerAnswersAds() override {
        if (rl::World* world = window_.world()) {
            if (auto* ads = dynamic_cast<backends::SandboxAdNetwork*>(world->service<game::AdsSdk>())) {
                ads->setInteractive(true);
            }
            if (auto* consent = dynamic_cast<backends::SandboxConsent*>(world->service<game::ConsentApi>())) {
                consent->interactive = true;
            }
        }
    }
    void resize(int width, int height) override {
        SDL_SetWindowSize(static_cast<SDL_Window*>(window_.sdlWindow()), width, height);
        window_.pollEvents();
    }

private:
    // As the window's own handlers go: F9, the sandbox's dialogs, the rating card and the share
    // dialog, then the keyboard and mouse as the engine's input.
    void deliver(const SDL_Event& e, rl::World& world) {
        if (networkKey_ && networkKey_->handleEvent(e, world, window_)) {
            return;
        }
        if (overlay_ && overlay_->handleEvent(e, world, window_)) {
            return;
        }
        if (services_ && services_->handleEvent(e, world, window_)) {
            return;
        }
        input_.handleEvent(e, world, window_);
    }

    // One picture per frame serves every check of that frame.
    const backends::Image& picture() {
        rl::World* w = window_.world();
        // While a full-screen ad is up the world's frames stand still but the overlay moves on (its
        // countdown, its close button): a picture is of one frame and one real moment.
        const std::int64_t frame = w ? w->time().frameCount : -1;
        const bool still = w && w->applicationPaused();
        if (frame != frame_ || picture_.empty() || still) {
            picture_ = window_.capture();
            frame_ = frame;
        }
        return picture_;
    }

    backends::DesktopWindow& window_;
    std::unique_ptr<AdOverlay> overlay_;
    std::unique_ptr<ServicesOverlay> services_;
    std::unique_ptr<NetworkKey> networkKey_;
    backends::DesktopClipboard clipboard_;
    backends::DesktopInput input_;
    bool buttonHeld_ = false;
    backends::Image picture_;
    std::int64_t frame_ = -2;
};

} // namespace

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
    ho.soundsMadeLater = true;            // once the first picture is up
    backends::DesktopClipboard clipboard; // outlives the game, which copies to it
    GameHost host(ho);
    rl::World& world = host.createWorld();
    // The sandbox's ads and forms wait for the player, who answers them on the overlay; it takes the
    // presses before the game does while a card or a form is up.
    if (host.adNetwork()) {
        host.adNetwork()->setInteractive(true);
    }
    if (host.consent()) {
        host.consent()->interactive = true;
    }
    AdOverlay ads(host.adNetwork(), host.consent());
    // The rating card and the share dialog are answered in the window too, and the share dialog copies
    // to the system's clipboard; F9 takes the sandbox network away and gives it back, whatever is up.
    ServicesOverlay services(host.review(), host.shareDialog());
    NetworkKey networkKey(host);
    host.useClipboard(clipboard);
    backends::DesktopInput input;
    backends::DesktopGamepad gamepad;
    backends::DesktopTouch touch;
    backends::DesktopTilt tilt(&gamepad);
    window->addEventHandler(&networkKey);
    // The controller first: it only takes its own events, and the focus commands it makes (a flick
    // of the stick among them) are then there for a card or a dialog to take before the menus do.
    window->addEventHandler(&gamepad);
    window->addEventHandler(&ads);
    window->addEventHandler(&services);
    // The devices, each feeding the engine's input: keyboard and mouse, game controllers, fingers, the
    // tilt; and the sound, which stands still while the game is in the background.
    window->addEventHandler(&input);
    backends::UiRenderer ui;
    window->addUiPass(&ui);
    window->addUiPass(&services);
    window->addUiPass(&ads);
    window->addUiPass(&networkKey);
    window->addEventHandler(&touch);
    window->addEventHandler(&tilt);
    // The sounds are made and the sound device opens once the first picture is up: both take a
    // while, and the player sees the game start meanwhile.
    std::unique_ptr<backends::DesktopAudio> audio;
    auto openSound = [&] {
        host.makeSounds();
        std::string soundError;
        audio = backends::DesktopAudio::open(soundError);
        if (audio) {
            audio->attach(world);
            window->onBackground = [&audio](bool background) { audio->setBackground(background); };
            if (world.applicationPaused()) {
                audio->setBackground(true);
            }
        } else {
            rl::logWarning("The game plays without sound: " + soundError);
        }
    };
    window->attach(world);
    rl::logInfo("Routeline: the game window is open (" + std::to_string(window->width()) + "x" +
                std::to_string(window->height()) + ")");
    if (wo.onWorldMade && !wo.onWorldMade(host)) {
        return 2;
    }
    if (!host.startFirstScene()) {
        return 1;
    }
    const int code = backends::runWindowLoop(world, *window, [&] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - wo.launched);
        rl::logInfo("Routeline: the first picture is on the screen, " + std::to_string(ms.count()) +
                    " ms after the start");
        openSound();
    });
    if (wo.onEnd) {
        wo.onEnd(host);
    }
    window->onBackground = nullptr;
    if (audio) {
        audio->detach();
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
    backends::UiRenderer ui;
    window->addUiPass(&ui);
    ScenarioWindowAdapter adapter(*window);
    options.window = &adapter;
    return runScenarioFile(file, options);
}

} // namespace app

#pragma once

#include "backends/desktop/Image.h"
#include "rl/World.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace backends {

class EventHandler;
class UiPass;
namespace gfx {
class Renderer;
}

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    // Losing focus or being minimised sends the game to the background (off for scenarios, which say
    // themselves when the game goes to the background).
    bool followFocus = true;
    // The keyboard and mouse feed the world's input (off for scenarios, whose input is the script's).
    bool feedDevices = true;
    std::string title = "Routeline";
    // Where F12 saves its pictures.
    std::filesystem::path screenshotDir;
};

// The game's window: an SDL window with an OpenGL 3.3 context, the renderer, and the events that
// reach the world. Attached to a world, it draws the world after each of the world's frames (a world
// system's end of frame), with the UI passes on top, and shows it.
class DesktopWindow final : public rl::WorldSystem {
public:
    // Opens the window; null with `error` when there is no display or no OpenGL 3.3.
    static std::unique_ptr<DesktopWindow> open(const WindowOptions& options, std::string& error);
    ~DesktopWindow() override;
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Draws this world from now on (one world at a time).
    void attach(rl::World& world);
    void detach();
    rl::World* world() const { return world_; }

    // Takes every waiting event: window events (focus, size, close), F11 and F12, then the handlers.
    void pollEvents();
    bool closeRequested() const { return closeRequested_; }
    void requestClose() { closeRequested_ = true; }

    // Draws the attached world with the UI passes on top and shows it.
    void present();
    // Waits until everything drawn so far is done (benchmarks time the drawing with it).
    void finish();
    // What the last picture drew: visuals drawn and left out, shadow casters, shadows and bloom on.
    std::string lastFrameSummary() const;
    // Draws the world as it is now and reads the picture back, without showing it.
    Image capture();
    // Saves a picture of the world as it is now; false with `error` when it can't be written.
    bool saveScreenshot(const std::filesystem::path& file, std::string& error);
    // F12: a picture in the screenshot folder, named after the time; its path is logged.
    void screenshotToFolder();

    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    // The drawable size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    const WindowOptions& options() const { return options_; }

    void addUiPass(UiPass* pass);
    void removeUiPass(UiPass* pass);
    void addEventHandler(EventHandler* handler);
    void removeEventHandler(EventHandler* handler);

    // Called with true when the window sends the game to the background and with false when it
    // comes back (the audio device pauses here).
    std::function<void(bool)> onBackground;

    // The native SDL window, for handlers that need it (text input, rumble, ...).
    void* sdlWindow() const { return window_; }

    // rl::WorldSystem: the picture after every frame of the attached world.
    void endFrame(rl::World& world) override;

private:
    DesktopWindow() = default;
    void setBackground(bool background);
    void updateSize();
    void draw();

    WindowOptions options_;
    void* window_ = nullptr;  // SDL_Window
    void* context_ = nullptr; // SDL_GLContext
    std::unique_ptr<gfx::Renderer> renderer_;
    rl::World* world_ = nullptr;
    std::vector<UiPass*> uiPasses_;
    std::vector<EventHandler*> handlers_;
    int width_ = 0;
    int height_ = 0;
    bool fullscreen_ = false;
    bool closeRequested_ = false;
    bool background_ = false;
    bool focused_ = true;
    bool minimised_ = false;
};

} // namespace backends

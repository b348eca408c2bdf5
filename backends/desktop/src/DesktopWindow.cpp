/*
 * Owns the SDL window, its OpenGL context and the renderer, and joins them to one world at a time.
 * pollEvents deals with the window's own events and shortcut keys, then offers the rest to the
 * handlers. Once attached, the window is a system of the world, and its endFrame draws the 3D
 * view, then the UI passes, and swaps the buffers. World, passes and handlers are borrowed
 * pointers, so each must be detached or removed before it is destroyed.
 */
#include "backends/desktop/DesktopWindow.h"

#include "Renderer.h"
#include "backends/desktop/EventHandler.h"
#include "backends/desktop/UiPass.h"
#include "rl/Facilities.h"
#include "rl/Log.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

namespace backends {

namespace {

SDL_Window* sdl(void* w) {
    return static_cast<SDL_Window*>(w);
}

} // namespace

std::unique_ptr<DesktopWindow> DesktopWindow::open(const WindowOptions& options, std::string& error) {
    // Without a display SDL would fall back to drawing off screen, where nobody sees the game: say so
    // at once instead. A video driver asked for by name (SDL_VIDEODRIVER) is taken as it is.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // A variable that is set but empty counts as not set, here and for the two displays below.
    const bool named = asked && *asked;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!named && !(x11 && *x11) && !(wayland && *wayland)) {
        error = "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display to open the window on (") + SDL_GetError() + ")";
        return nullptr;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // SDL can start successfully on a driver that shows nothing, so the driver it chose is checked
    // as well.
    if (!named && (driver == "offscreen" || driver == "dummy")) {
        error = "no display to open the window on (only SDL's " + driver + " video driver answered)";
        SDL_Quit();
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    std::unique_ptr<DesktopWindow> w(new DesktopWindow());
    w->options_ = options;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    // Sizes below 64 are raised to 64, so options of 0x0 still open a small window.
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(options.width, 64), std::max(options.height, 64), flags);
    if (!w->window_) {
        error = std::string("can't open a window (") + SDL_GetError() + ")";
        SDL_Quit();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(sdl(w->window_));
    if (!w->context_) {
        error = std::string("no OpenGL 3.3 for the window (") + SDL_GetError() + ")";
        SDL_DestroyWindow(sdl(w->window_));
        // The destructor still runs when w goes out of scope; the null keeps it from destroying
        // the window a second time.
        w->window_ = nullptr;
        SDL_Quit();
        return nullptr;
    }
    // The renderer makes OpenGL calls as it starts, so the context has to be current before it is
    // created.
    SDL_GL_MakeCurrent(sdl(w->window_), w->context_);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    std::string why;
    w->renderer_ = gfx::Renderer::create(why);
    if (!w->renderer_) {
        error = "the renderer can't start: " + why;
        return nullptr; // the destructor closes the window
    }
    w->fullscreen_ = options.fullscreen;
    w->updateSize();
    return w;
}

// The order matters: the world must stop calling this window first, and the renderer must free its
// OpenGL objects while their context still exists. The context goes before its window, and SDL
// last.
DesktopWindow::~DesktopWindow() {
    detach();
    renderer_.reset();
    if (context_) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_) {
        SDL_DestroyWindow(sdl(window_));
    }
    SDL_Quit();
}

void DesktopWindow::attach(rl::World& world) {
    detach();
    world_ = &world;
    world.addSystem(this);
    // Sizes are only passed on while a world is attached, so a new world has to be told the
    // current one here.
    updateSize();
}

void DesktopWindow::detach() {
    if (world_) {
        world_->removeSystem(this);
        world_ = nullptr;
    }
}

// Takes the size in pixels, which on high-density screens is larger than the window's size in
// points. It is kept at 1 or more, so that code dividing by it, such as an aspect ratio, never
// meets a zero.
void DesktopWindow::updateSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl(window_), &w, &h);
    width_ = std::max(w, 1);
    height_ = std::max(h, 1);
    if (world_) {
        world_->facilities().screen.width = width_;
        world_->facilities().screen.height = height_;
    }
}

void DesktopWindow::setBackground(bool background) {
    // pollEvents calls this after every window event, so only a real change may go on to the world
    // and the callback.
    if (background == background_) {
        return;
    }
    background_ = background;
    if (world_) {
        // The player's doing: a recording journals it.
        rl::playerSetsBackground(*world_, background);
    }
    if (onBackground) {
        onBackground(background);
    }
}

// Empties SDL's queue, then gives each handler its beforeFrame, so that held sticks and sensors
// are read after the frame's events. Handlers must not be added or removed from inside these
// calls, since the loops walk the list itself.
void DesktopWindow::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            closeRequested_ = true;
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                updateSize();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focused_ = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                focused_ = true;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                minimised_ = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                minimised_ = false;
                break;
            case SDL_WINDOWEVENT_CLOSE:
                closeRequested_ = true;
                break;
            default:
                break;
            }
            // The picture is in the foreground only when the window is both focused and not
            // minimised: a window that gains focus while still minimised stays in the background
            // until it is restored.
            if (options_.followFocus) {
                setBackground(!focused_ || minimised_);
            }
        }
        // These keys work without a world and with feedDevices off. Their first press is kept from
        // the handlers, and repeats are passed over so that holding F11 doesn't flip the window
        // back and forth.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            if (e.key.keysym.sym == SDLK_F11) {
                setFullscreen(!fullscreen_);
                continue;
            }
            if (e.key.keysym.sym == SDLK_F12) {
                screenshotToFolder();
                continue;
            }
        }
        if (!options_.feedDevices || !world_) {
            continue;
        }
        for (EventHandler* h : handlers_) {
            if (h->handleEvent(e, *world_, *this)) {
                break;
            }
        }
    }
    if (options_.feedDevices && world_) {
        for (EventHandler* h : handlers_) {
            h->beforeFrame(*world_, *this);
        }
    }
}

// Draws into the back buffer without showing it, which lets present and capture share it. The
// overlay is prepared after the 3D view because the passes count on the state it sets.
void DesktopWindow::draw() {
    if (!world_) {
        return;
    }
    renderer_->drawWorld(*world_, width_, height_);
    renderer_->prepareOverlay(width_, height_);
    for (UiPass* pass : uiPasses_) {
        pass->drawUi(*world_, width_, height_);
    }
}

void DesktopWindow::present() {
    draw();
    SDL_GL_SwapWindow(sdl(window_));
}

void DesktopWindow::finish() {
    renderer_->finish();
}

std::string DesktopWindow::lastFrameSummary() const {
    const gfx::FrameStats& f = renderer_->lastFrame();
    return std::to_string(f.itemsDrawn) + " drawn in " + std::to_string(f.drawCalls) + " draw calls (" +
           std::to_string(f.triangles) + " + " + std::to_string(f.shadowTriangles) + " shadow triangles), " +
           std::to_string(f.itemsCulled) + " culled, " + std::to_string(f.shadowCasters) +
           " shadow casters, shadows " + (f.shadows ? "on" : "off") + ", bloom " + (f.bloom ? "on" : "off");
}

// Draws the picture again rather than reading the last one, because the back buffer's content is
// undefined after a swap. Nothing is swapped here, so the screen doesn't change.
Image DesktopWindow::capture() {
    draw();
    return renderer_->readPixels(width_, height_);
}

bool DesktopWindow::saveScreenshot(const std::filesystem::path& file, std::string& error) {
    return capture().savePng(file, error);
}

void DesktopWindow::screenshotToFolder() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char name[64];
    std::strftime(name, sizeof name, "screenshot-%Y%m%d-%H%M%S", &tm);
    const std::filesystem::path dir =
        options_.screenshotDir.empty() ? std::filesystem::path(".") : options_.screenshotDir;
    std::filesystem::path file = dir / (std::string(name) + ".png");
    // The name is only exact to the second, so a second picture within it gets \"-2\", the next
    // \"-3\", and so on up to \"-99\".
    for (int i = 2; std::filesystem::exists(file) && i < 100; ++i) {
        file = dir / (std::string(name) + "-" + std::to_string(i) + ".png");
    }
    std::string error;
    const bool saved = saveScreenshot(file, error);
    const std::string line =
        saved ? "Screenshot saved to " + file.string() : "the screenshot was not saved: " + error;
    const rl::LogLevel level = saved ? rl::LogLevel::Info : rl::LogLevel::Error;
    if (world_) {
        rl::logFromFrontEnd(*world_, level, line);
    } else {
        rl::logger().write(level, line);
    }
}

void DesktopWindow::setFullscreen(bool on) {
    // The flag follows only when SDL agrees, so after a failure the next F11 tries the same change
    // again.
    if (SDL_SetWindowFullscreen(sdl(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen_ = on;
    }
    // Brings the size up to date at once, without waiting for SDL's resize event.
    updateSize();
}

void DesktopWindow::addUiPass(UiPass* pass) {
    uiPasses_.push_back(pass);
}

void DesktopWindow::removeUiPass(UiPass* pass) {
    // Takes out every entry of this pass, so one call is enough even if it was added twice.
    uiPasses_.erase(std::remove(uiPasses_.begin(), uiPasses_.end(), pass), uiPasses_.end());
}

void DesktopWindow::addEventHandler(EventHandler* handler) {
    handlers_.push_back(handler);
}

void DesktopWindow::removeEventHandler(EventHandler* handler) {
    handlers_.erase(std::remove(handlers_.begin(), handlers_.end(), handler), handlers_.end());
}

// Called by the world at the end of its frame. In runWindowLoop this comes after pollEvents, so
// the picture shows what that input led to.
void DesktopWindow::endFrame(rl::World& world) {
    if (&world != world_) {
        return;
    }
    // With either option on, polling is left to the loop that drives the world.
    if (!options_.followFocus && !options_.feedDevices) {
        // A scenario drives the world frame by frame; the window still answers its events.
        pollEvents();
    }
    present();
}

} // namespace backends

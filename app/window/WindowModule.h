#pragma once

#include "window/WindowPlay.h"

#include <filesystem>
#include <string>

namespace app {

// The window's half of the game (SDL, OpenGL, the renderer, the devices and the overlays) is a module of
// its own next to the executable, loaded only when a window is asked for: a headless run then never
// maps SDL's and OpenGL's libraries and the few dozen they bring (sound servers, X11, Wayland, ...).
// The module takes the game itself from the executable.
struct WindowModule {
    int (*play)(const HostOptions& host, const WindowPlayOptions& window);
    int (*sim)(const std::filesystem::path& file, RunnerOptions options);
};

// The module's file, next to the executable.
inline constexpr const char* kWindowModuleFile = "routeline-window.so";

// Loads the window's module from the running executable's folder (once); null, with `error` naming the
// file and what is wrong with it, when it can't be had.
const WindowModule* loadWindowModule(std::string& error);

// The same from the given file (the tests' way in).
const WindowModule* loadWindowModuleFrom(const std::filesystem::path& file, std::string& error);

} // namespace app

// The module's one entry point, looked up by name.
extern "C" const app::WindowModule* routeline_window_module();

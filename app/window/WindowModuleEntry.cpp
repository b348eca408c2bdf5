/*
 * Gives the loader one static table of the window's two functions.
 */
#include "window/WindowModule.h"

extern "C" __attribute__((visibility("default"))) const app::WindowModule* routeline_window_module() {
    static const app::WindowModule module{&app::playInWindow, &app::simInWindow};
    return &module;
}

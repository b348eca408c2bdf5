#include "window/WindowModule.h"

#include <dlfcn.h>
#include <mutex>
#include <system_error>

namespace app {

namespace {

std::string lastDlError() {
    const char* text = dlerror();
    return text ? text : "no reason given";
}

} // namespace

const WindowModule* loadWindowModuleFrom(const std::filesystem::path& file, std::string& error) {
    // Every symbol is bound at once: a module that doesn't fit this executable says so here, not at
    // some later call.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = "the window's module " + file.string() + " could not be loaded: " + lastDlError();
        return nullptr;
    }
    using Entry = const WindowModule* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "routeline_window_module"));
    if (!entry) {
        error = "the window's module " + file.string() + " has no entry point: " + lastDlError();
        dlclose(handle);
        return nullptr;
    }
    // The module stays loaded for the rest of the process: its code is what the window runs.
    return entry();
}

const WindowModule* loadWindowModule(std::string& error) {
    static std::mutex mutex;
    static const WindowModule* loaded = nullptr;
    const std::lock_guard lock(mutex);
    if (loaded) {
        return loaded;
    }
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        error = std::string("the window's module ") + kWindowModuleFile +
                " could not be found: the executable's own folder is unknown (" + ec.message() + ")";
        return nullptr;
    }
    loaded = loadWindowModuleFrom(self.parent_path() / kWindowModuleFile, error);
    return loaded;
}

} // namespace app

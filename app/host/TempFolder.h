#pragma once

#include <filesystem>

namespace app {

// A fresh save folder of its own for a headless run (a scenario, an autoplay), so that a run never
// touches the player's saves. It is removed when the run ends, and also when the run is stopped by
// Ctrl-C (SIGINT), SIGTERM or SIGHUP: those signals are taken by a thread of their own, which removes
// the folder and then ends the process by the same signal, so the caller sees how it was stopped. A
// signal the process was started ignoring (nohup) stays ignored.
//
// Make it before any other thread starts: the signals are blocked in every thread made after it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace app

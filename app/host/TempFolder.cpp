#include "host/TempFolder.h"

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace app {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void removeFolder(const std::filesystem::path& path) {
    // A write of the stopping run may still make a file in it: a few tries.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        if (!std::filesystem::exists(path, ec)) {
            return;
        }
    }
}

} // namespace

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "routeline-sim-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) {
        path_ = made;
    } else {
        path_ = std::filesystem::temp_directory_path() / "routeline-sim";
    }
    sigset_t stops;
    sigemptyset(&stops);
    for (const int sig : kStopSignals) {
        struct sigaction was {};
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler != SIG_IGN) {
            sigaddset(&stops, sig);
        }
    }
    if (pthread_sigmask(SIG_BLOCK, &stops, nullptr) != 0) {
        return;
    }
    std::thread([stops, path = path_] {
        int sig = 0;
        if (sigwait(&stops, &sig) != 0) {
            return;
        }
        removeFolder(path);
        // End as the signal would have: its default action, on this thread, where it is let through.
        std::signal(sig, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        raise(sig);
        _exit(128 + sig);
    }).detach();
}

TempFolder::~TempFolder() {
    removeFolder(path_);
}

} // namespace app

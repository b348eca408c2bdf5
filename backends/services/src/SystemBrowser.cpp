#include "backends/services/SystemBrowser.h"

#include "rl/Log.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace backends {

namespace {

std::mutex gMutex;
std::vector<pid_t> gStarted;

void reapEnded() {
    std::erase_if(gStarted, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

} // namespace

bool openInSystemBrowser(const std::string& url) {
    std::lock_guard lock(gMutex);
    reapEnded();
    // "--" is not understood by xdg-open; the engine's check has already made sure the address
    // starts with http:// or https://, so it can't be read as an option.
    std::string program = "xdg-open";
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (error != 0) {
        rl::logWarning("the system browser could not be started for " + url + ": " + std::strerror(error));
        return false;
    }
    gStarted.push_back(pid);
    return true;
}

} // namespace backends

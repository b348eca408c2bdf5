/*
 * Chooses the folder for saves and creates it on request. An explicit override wins, then an
 * absolute XDG_DATA_HOME, then the home folder from HOME or the user database. When none is found
 * the path stays empty, which savesFile passes on as an empty path and create reports as false.
 */
#include "backends/store/DataDir.h"

#include "rl/Log.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace backends {

namespace {

std::optional<std::string> processEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

std::filesystem::path homeFromUserDatabase() {
    // sysconf gives -1 when the system states no limit, hence the fixed size below.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0) {
        size = 16384;
    }
    std::vector<char> buffer(static_cast<std::size_t>(size));
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 even when the user has no entry, so found must be checked as well. The
    // strings in entry point into buffer, and the returned path copies the folder name before
    // buffer goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
        return {};
    }
    return found->pw_dir;
}

} // namespace

DataDir DataDir::resolve(const std::filesystem::path& overrideDir) {
    return resolve(overrideDir, processEnvironment);
}

// The environment comes in as a function, so a caller can supply its own values in place of the
// process's.
DataDir DataDir::resolve(const std::filesystem::path& overrideDir, const EnvLookup& env) {
    if (!overrideDir.empty()) {
        // Made absolute so that every later message names the folder unambiguously.
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(overrideDir, ec);
        return DataDir(ec ? overrideDir : absolute);
    }
    if (const auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty()) {
        const std::filesystem::path base(*xdg);
        if (base.is_absolute()) {
            return DataDir(base / "routeline");
        }
        rl::logWarning("XDG_DATA_HOME is not an absolute path (\"" + *xdg + "\"), so it is ignored");
    }
    std::filesystem::path home;
    if (const auto fromEnv = env("HOME"); fromEnv && !fromEnv->empty()) {
        home = *fromEnv;
    } else {
        home = homeFromUserDatabase();
    }
    if (home.empty()) {
        rl::logError(
            "No folder for saves: XDG_DATA_HOME and HOME are not set and the user has no home folder");
        return DataDir({});
    }
    return DataDir(home / ".local" / "share" / "routeline");
}

std::filesystem::path DataDir::savesFile() const {
    if (path_.empty()) {
        return {};
    }
    return path_ / kSavesFileName;
}

bool DataDir::create() const {
    if (path_.empty()) {
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(path_, ec);
    // Something other than a folder at this path must also count as a failure, or the caller would
    // go on to put files under it.
    if (!ec && !std::filesystem::is_directory(path_, ec)) {
        ec = std::make_error_code(std::errc::not_a_directory);
    }
    if (ec) {
        rl::logError("Cannot create the data folder \"" + path_.string() + "\": " + ec.message());
        return false;
    }
    return true;
}

} // namespace backends

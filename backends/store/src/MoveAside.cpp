/*
 * Renames an unusable save file and its SQLite companions to a free, time-stamped name in the same
 * folder. The main file goes first, and the name it gets decides the names of the companions, so
 * the set still belongs together. The folder is synced last, once the renames are done.
 */
#include "MoveAside.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace backends::detail {

namespace {

// Bounds the search for a free name; when it runs out, the EEXIST message is returned and the file
// has not moved.
constexpr int kMaxAttempts = 1000;
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

bool present(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as taking the name.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Renames without ever replacing whatever is already at the new name. Returns 0 or an errno value.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    const int error = errno;
    // Only these two errors lead to the fallback; others, EEXIST among them, go straight back to
    // the caller.
    if (error != EINVAL && error != ENOSYS) {
        return error;
    }
    // The file system cannot refuse to replace by itself: look first, then rename.
    if (present(to)) {
        return EEXIST;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) {
        return 0;
    }
    return errno;
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Makes the renames themselves durable.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

MoveAsideResult moveAside(const std::filesystem::path& file) {
    const std::string base = file.string() + ".damaged-" + timestamp();
    std::filesystem::path target;
    // Starting at EEXIST lets the loop begin; it goes on only while names are taken, so the second
    // try ends in "-2".
    int error = EEXIST;
    for (int attempt = 1; attempt <= kMaxAttempts && error == EEXIST; ++attempt) {
        target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // A companion left under the candidate name would be taken for this file's own.
        bool companionTaken = false;
        for (const char* suffix : kCompanions) {
            companionTaken = companionTaken || present(target.string() + suffix);
        }
        error = companionTaken ? EEXIST : renameWithoutReplacing(file, target);
    }
    if (error != 0) {
        return {{}, std::generic_category().message(error)};
    }

    MoveAsideResult result{target, {}};
    for (const char* suffix : kCompanions) {
        const std::filesystem::path companion = file.string() + suffix;
        if (!present(companion)) {
            continue;
        }
        if (const int companionError = renameWithoutReplacing(companion, target.string() + suffix);
            companionError != 0) {
            // The main file has already moved, so movedTo stays set beside the error. Companions
            // later in the list are not tried and keep their old names.
            result.error = "its companion file \"" + companion.string() +
                           "\" could not be moved: " + std::generic_category().message(companionError);
            break;
        }
    }
    syncFolder(file.parent_path());
    return result;
}

} // namespace backends::detail

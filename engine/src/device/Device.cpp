/*
 * Reports the memory size in whole megabytes: an override if set, else the machine's own, read
 * from /proc/meminfo with sysconf as the fallback.
 */
#include "rl/device/Device.h"

#include "rl/Log.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace rl {

// The first MemTotal line decides, and a malformed one ends the search with no value. "MemTotal:
// 16384 kB" gives 16.
std::optional<int> Device::parseMemInfo(std::string_view text) {
    constexpr std::string_view kKey = "MemTotal:";
    std::size_t at = 0;
    while (at < text.size()) {
        // A last line without a newline runs to the end of the text.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(kKey)) {
            continue;
        }
        line.remove_prefix(kKey.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        long long kb = 0;
        const auto [rest, ec] = std::from_chars(line.data(), line.data() + line.size(), kb);
        // from_chars leaves rest inside the line on failure too, so this view is valid before ec
        // is checked.
        std::string_view unit(rest, static_cast<std::size_t>(line.data() + line.size() - rest));
        while (!unit.empty() && unit.front() == ' ') {
            unit.remove_prefix(1);
        }
        while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\r')) {
            unit.remove_suffix(1);
        }
        // The last test keeps the megabytes within int for the cast below.
        if (ec != std::errc() || kb < 0 || unit != "kB" || kb / 1024 > 0x7fffffff) {
            return std::nullopt;
        }
        return static_cast<int>(kb / 1024);
    }
    return std::nullopt;
}

int Device::machineMemorySize() {
    // Worked out once per process; a failure is kept as well, so its warning appears once.
    static const int size = [] {
        std::ifstream in("/proc/meminfo");
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            if (const auto mb = parseMemInfo(text.str())) {
                return *mb;
            }
        }
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0) {
            // Widened before multiplying, since the byte count can exceed a 32-bit long.
            return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
        }
        logWarning("the system memory size could not be read (/proc/meminfo); it reads as 0 MB");
        return 0;
    }();
    return size;
}

int Device::systemMemorySize() const {
    return override_ ? *override_ : machineMemorySize();
}

} // namespace rl

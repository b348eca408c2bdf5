#pragma once

#include <optional>
#include <string_view>

namespace rl {

// What the game knows of the machine it runs on. The game picks quality levels, lamps and image
// effects by the memory size, so runs that must repeat set it (setSystemMemorySize); otherwise it is
// the machine's own.
class Device {
public:
    // Megabytes of system memory: the set figure, else the machine's (0 if it can't be read).
    int systemMemorySize() const;
    void setSystemMemorySize(int megabytes) { override_ = megabytes; }
    void clearSystemMemorySize() { override_.reset(); }

    // The machine's memory in megabytes: /proc/meminfo's MemTotal where there is one, else what the
    // system reports; 0, with a warning, when neither can be read.
    static int machineMemorySize();
    // MemTotal of a /proc/meminfo text, in megabytes; nullopt when the text has no readable MemTotal.
    static std::optional<int> parseMemInfo(std::string_view text);

private:
    std::optional<int> override_;
};

} // namespace rl

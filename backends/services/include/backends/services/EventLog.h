#pragma once

#include "game/platform/Analytics.h"

#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace backends {

// The local event log of the analytics services: one JSON object a line, appended and flushed line
// by line, in a file the front end picks (in the data folder). A file that can't be opened is
// reported once with its path; the game goes on and the events are only counted.
class EventLog {
public:
    explicit EventLog(std::string path);

    // Writes {"seq":n,"service":...,"event":...,"params":{...}}. Any thread may write.
    void write(std::string_view service, std::string_view event, const game::EventParameters& parameters);

    const std::string& path() const { return path_; }
    bool ok() const;
    std::uint64_t written() const;

private:
    mutable std::mutex mutex_;
    std::string path_;
    std::ofstream out_;
    std::uint64_t seq_ = 0;
};

} // namespace backends

/*
 * Turns events into JSON lines appended to one file; a mutex covers the stream and the sequence
 * number, so lines from several threads stay whole and in number order.
 */
#include "backends/services/EventLog.h"

#include "rl/Log.h"

#include <nlohmann/json.hpp>

namespace backends {

EventLog::EventLog(std::string path) : path_(std::move(path)), out_(path_, std::ios::app) {
    if (!out_) {
        rl::logError("analytics event log " + path_ +
                     ": can't open the file for appending; events are not kept");
    }
}

bool EventLog::ok() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(out_);
}

std::uint64_t EventLog::written() const {
    std::lock_guard lock(mutex_);
    return seq_;
}

void EventLog::write(std::string_view service, std::string_view event,
                     const game::EventParameters& parameters) {
    // Built before the lock is taken, so other writers wait only for the numbering and the output.
    nlohmann::json params = nlohmann::json::object();
    for (const auto& entry : parameters) {
        const auto& key = entry.first;
        std::visit([&params, &key](const auto& v) { params[key] = v; }, entry.second);
    }
    std::lock_guard lock(mutex_);
    // Counted before the stream is tested, so written() includes events that reached no file.
    ++seq_;
    if (!out_) {
        return;
    }
    const nlohmann::json line = {{"seq", seq_}, {"service", service}, {"event", event}, {"params", params}};
    // Replaced bytes rather than an exception: a name with broken text must not take the game down.
    out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_.flush();
}

} // namespace backends

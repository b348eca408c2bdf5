/*
 * Sends each log entry to a list of sinks. Logger::write() stamps the text with the frame last
 * given to setFrame() and passes it to the sinks in the order they were added, all under one lock.
 * The sinks keep entries in memory, print them to a stream, or pass them to an spdlog logger for
 * the console or a file.
 */
#include "rl/Log.h"

#include <algorithm>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace rl {

std::string_view toString(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    // Reached only by a value outside the enumeration.
    return "info";
}

namespace {
spdlog::level::level_enum toSpd(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return spdlog::level::info;
    case LogLevel::Warning:
        return spdlog::level::warn;
    case LogLevel::Error:
        return spdlog::level::err;
    }
    return spdlog::level::info;
}
} // namespace

void CaptureSink::write(const LogEntry& entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
}

// Returns a copy, so the caller can walk it while other threads go on writing.
std::vector<LogEntry> CaptureSink::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::size_t CaptureSink::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

// Matches the whole text of an entry, not a part of it. A size() taken beforehand and passed as
// from limits the search to later entries; a from past the end finds nothing.
bool CaptureSink::contains(std::string_view text, std::size_t from) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = from; i < entries_.size(); ++i) {
        if (entries_[i].text == text) {
            return true;
        }
    }
    return false;
}

void CaptureSink::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

struct ConsoleSink::Impl {
    std::shared_ptr<spdlog::logger> log;
};

ConsoleSink::ConsoleSink(bool toStdout, LogLevel minimum)
    : impl_(std::make_unique<Impl>()), minimum_(minimum) {
    spdlog::sink_ptr sink;
    if (toStdout) {
        sink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    } else {
        sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    }
    impl_->log = std::make_shared<spdlog::logger>("console", sink);
    impl_->log->set_pattern("[%l] %v");
    // spdlog lets everything through here, which leaves minimum_ as the only filter.
    impl_->log->set_level(spdlog::level::trace);
    impl_->log->flush_on(spdlog::level::trace);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
ConsoleSink::~ConsoleSink() = default;

void ConsoleSink::write(const LogEntry& entry) {
    if (entry.level < minimum_) {
        return;
    }
    // The text goes in as an argument, not as the format, so braces in it print as they are.
    impl_->log->log(toSpd(entry.level), "{}", entry.text);
}

// Frame 12 with the warning "low" gives "[12] warning: low"; at Info level it gives "[12] low".
void TimelineSink::write(const LogEntry& e) {
    out_ << "[" << e.frame << "] ";
    if (e.level != LogLevel::Info) {
        out_ << toString(e.level) << ": ";
    }
    out_ << e.text << "\n";
}

struct FileSink::Impl {
    std::shared_ptr<spdlog::logger> log;
};

FileSink::FileSink(const std::string& path) : impl_(std::make_unique<Impl>()) {
    try {
        // The false means append: earlier contents of the file are kept.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
        impl_->log = std::make_shared<spdlog::logger>("file", sink);
        impl_->log->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        impl_->log->set_level(spdlog::level::trace);
        impl_->log->flush_on(spdlog::level::trace);
    } catch (const spdlog::spdlog_ex&) {
        // A file that can't be opened leaves log null: ok() then reports false and write() drops
        // its entries.
        impl_->log.reset();
    }
}

FileSink::~FileSink() = default;

bool FileSink::ok() const {
    return impl_->log != nullptr;
}

void FileSink::write(const LogEntry& entry) {
    if (impl_->log) {
        impl_->log->log(toSpd(entry.level), "{}", entry.text);
    }
}

void Logger::addSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(mutex_);
    sinks_.push_back(std::move(sink));
}

// Removes every listing of this sink; one that isn't listed changes nothing.
void Logger::removeSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(mutex_);
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

void Logger::clearSinks() {
    std::lock_guard lock(mutex_);
    sinks_.clear();
}

void Logger::setFrame(std::int64_t frame) {
    std::lock_guard lock(mutex_);
    frame_ = frame;
}

void Logger::write(LogLevel level, std::string_view text) {
    // Held until the last sink is done, so entries from several threads reach the sinks one at a
    // time and the list can't change during the walk.
    std::lock_guard lock(mutex_);
    LogEntry entry{level, std::string(text), frame_};
    for (const auto& sink : sinks_) {
        sink->write(entry);
    }
}

Logger& logger() {
    // Built on first use, so code that runs during static initialization can log too.
    static Logger instance;
    return instance;
}

} // namespace rl

#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

enum class LogLevel { Info, Warning, Error };

std::string_view toString(LogLevel level);

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string text;
    std::int64_t frame = 0; // the frame the line was written in (0 before the first frame)
};

// A destination for log lines. Sinks may decorate what they print (time, level); the text itself is the
// game's and reaches every sink unchanged.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogEntry& entry) = 0;
};

// Keeps every line in memory, for tests and for the scenario runner's expectations.
class CaptureSink final : public LogSink {
public:
    void write(const LogEntry& entry) override;
    std::vector<LogEntry> entries() const;
    std::size_t size() const;
    // True when a line with exactly this text was written at or after position `from`.
    bool contains(std::string_view text, std::size_t from = 0) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

// Prints "[level] text" lines to standard error (or standard output when asked).
class ConsoleSink final : public LogSink {
public:
    explicit ConsoleSink(bool toStdout = false, LogLevel minimum = LogLevel::Info);
    ~ConsoleSink() override;
    void write(const LogEntry& entry) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    LogLevel minimum_;
};

// Prints each line as "[frame] text" (warnings and errors marked) to a stream: the timeline that
// headless runs show as they go.
class TimelineSink final : public LogSink {
public:
    explicit TimelineSink(std::ostream& out) : out_(out) {}
    void write(const LogEntry& entry) override;

private:
    std::ostream& out_;
};

// Appends timestamped lines to a file, flushed line by line so that a crash loses nothing.
class FileSink final : public LogSink {
public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    void write(const LogEntry& entry) override;
    bool ok() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The one logging facility of the process. Any thread may write; sinks see lines in the order written.
class Logger {
public:
    void addSink(std::shared_ptr<LogSink> sink);
    void removeSink(const std::shared_ptr<LogSink>& sink);
    void clearSinks();

    void write(LogLevel level, std::string_view text);
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }

    // The runtime stamps lines with the frame they were written in.
    void setFrame(std::int64_t frame);

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<LogSink>> sinks_;
    std::int64_t frame_ = 0;
};

Logger& logger();

inline void logInfo(std::string_view text) {
    logger().info(text);
}
inline void logWarning(std::string_view text) {
    logger().warning(text);
}
inline void logError(std::string_view text) {
    logger().error(text);
}

} // namespace rl

#pragma once

#include "rl/Log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace storetest {

// A fresh folder under the system's temporary folder, removed with everything in it afterwards.
class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/routeline-store-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed for " + pattern);
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Collects the log lines written while it lives; expected errors stay off the console.
class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<rl::CaptureSink>()) { rl::logger().addSink(sink_); }
    ~LogCapture() { rl::logger().removeSink(sink_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines(rl::LogLevel level) const {
        std::vector<std::string> found;
        for (const auto& entry : sink_->entries()) {
            if (entry.level == level) {
                found.push_back(entry.text);
            }
        }
        return found;
    }
    std::vector<std::string> errors() const { return lines(rl::LogLevel::Error); }
    std::vector<std::string> warnings() const { return lines(rl::LogLevel::Warning); }
    void clear() { sink_->clear(); }

private:
    std::shared_ptr<rl::CaptureSink> sink_;
};

// A plain SQLite connection, to look at a save file from outside the store.
class RawDb {
public:
    explicit RawDb(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
        if (db_ != nullptr) {
            sqlite3_busy_timeout(db_, 10000);
        }
    }
    ~RawDb() { sqlite3_close_v2(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    bool ok() const { return db_ != nullptr; }

    // Runs every statement of `sql`; returns the SQLite result code.
    int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

    // The first column of every row of one statement, or {"error: ..."} when it fails.
    std::vector<std::string> query(const std::string& sql) {
        std::vector<std::string> rows;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            return {std::string("error: ") + sqlite3_errmsg(db_)};
        }
        int code = SQLITE_OK;
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            rows.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
        }
        if (code != SQLITE_DONE) {
            rows = {std::string("error: ") + sqlite3_errmsg(db_)};
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

inline std::string readBytes(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        return "(unreadable: " + ec.message() + ")";
    }
    std::string bytes(size, '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Compares a file with the bytes it should hold without printing them all when it does not.
inline ::testing::AssertionResult holdsBytes(const std::filesystem::path& path, const std::string& expected) {
    const std::string actual = readBytes(path);
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    std::size_t first = 0;
    while (first < actual.size() && first < expected.size() && actual[first] == expected[first]) {
        ++first;
    }
    return ::testing::AssertionFailure() << path << " holds " << actual.size() << " bytes, expected "
                                         << expected.size() << "; they differ from byte " << first;
}

// The path in double quotes, as the store's log lines write it.
inline std::string quoted(const std::filesystem::path& path) {
    std::string text(1, '"');
    text += path.native();
    text += '"';
    return text;
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace storetest

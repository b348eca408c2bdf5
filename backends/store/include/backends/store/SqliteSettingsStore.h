#pragma once

#include "game/platform/SettingsStore.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace backends {

namespace detail {
class SqliteConnection;
// One saved value. std::monostate stands for a row that is present but holds nothing this game can
// read (it reads as every type's default).
using StoredValue = std::variant<std::monostate, std::int32_t, float, std::string>;
} // namespace detail

struct SqliteStoreOptions {
    // How long a write waits for another running copy of the game that holds the file's lock before it
    // gives up.
    std::chrono::milliseconds busyTimeout{5000};
    // Each write waits until it is on the disk. A save file made for one run and removed at its end (a
    // scenario's or an autoplay's fresh temporary folder) needn't outlive the machine going down: off, a
    // write is in the system's hands when it returns, which still outlives the process being killed.
    bool syncEachWrite = true;
};

// The player's progress and settings in one SQLite database file.
//
// Every write is its own transaction in a write-ahead log synced to disk before the write returns, so a
// value written survives the process being killed right after. A second running copy of the game may
// use the same file: each write waits for the other's lock instead of failing.
//
// The store never throws and never gives up on the session:
// - a file that cannot be used (not a database, damaged, a folder in its place) is moved aside to
//   "<file>.damaged-YYYYMMDD-HHMMSS" next to it, with its companion files, and a new empty database is
//   started; recoveredFromDamage() then tells the game so that it can tell the player;
// - when no database can be used at all, or the file is read-only, values written live in memory for
//   the session and persistent() is false;
// - a write that fails later (disk full, lock held too long) is logged and its value stays readable for
//   the session.
class SqliteSettingsStore final : public game::SettingsStore {
public:
    explicit SqliteSettingsStore(std::filesystem::path file, SqliteStoreOptions options = {});
    ~SqliteSettingsStore() override;

    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    std::int32_t GetInt(std::string_view key) override;
    float GetFloat(std::string_view key) override;
    std::string GetString(std::string_view key) override;

    void SetInt(std::string_view key, std::int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;

    bool HasKey(std::string_view key) override;

    // Every key with its value, in key order: what a recording carries of the saves it starts from
    // and ends with. Values this game cannot read are left out.
    std::vector<std::pair<std::string, std::variant<std::int32_t, float, std::string>>> entries();

    const std::filesystem::path& file() const { return file_; }
    // True when writes reach the database file; false when this session's progress will not be kept.
    bool persistent() const;
    // True when the file found at start could not be used and was moved aside to damagedFileMovedTo().
    bool recoveredFromDamage() const { return !damagedFileMovedTo_.empty(); }
    const std::filesystem::path& damagedFileMovedTo() const { return damagedFileMovedTo_; }

private:
    void open();
    std::optional<detail::StoredValue> lookup(std::string_view key);
    void store(std::string_view key, detail::StoredValue value);
    void remember(std::string_view key, const std::optional<detail::StoredValue>& value);

    std::filesystem::path file_;
    SqliteStoreOptions options_;
    std::unique_ptr<detail::SqliteConnection> connection_;
    bool writable_ = false;
    std::filesystem::path damagedFileMovedTo_;

    // Values whose write did not reach the file (or all values, without a writable file): they win
    // over the file for the rest of the session.
    std::map<std::string, detail::StoredValue, std::less<>> unsaved_;
    // The last value read from or written to the file for each key, answered when a read fails, so that
    // the game never mistakes a passing read error for a reset (and saves a lower level or cash on top).
    std::map<std::string, detail::StoredValue, std::less<>> lastKnown_;
    // Keys already reported, so that a failing file does not log a line for every frame.
    std::set<std::string, std::less<>> failedWrites_;
    std::set<std::string, std::less<>> failedReads_;
    std::set<std::string, std::less<>> unreadableKeys_;
};

} // namespace backends

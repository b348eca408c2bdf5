/*
 * Keeps typed settings in one SQLite database, and in memory when the database can't take them.
 * The constructor opens the file once; if it is damaged, it is moved aside and a new one started.
 * The typed getters and HasKey go through lookup(), which prefers values held in unsaved_ over the
 * database, and the setters go through store(), which falls back to unsaved_ when a write doesn't
 * succeed. lastKnown_ mirrors what the database last returned or accepted, so that a failing read
 * can still be answered.
 */
#include "backends/store/SqliteSettingsStore.h"

#include "MoveAside.h"
#include "SqliteConnection.h"
#include "rl/Log.h"

#include <cstdio>
#include <system_error>

namespace backends {

namespace {

constexpr const char* kNotKept = "progress of this session will not be kept";

std::string quoted(const std::filesystem::path& path) {
    // Appended piece by piece: "\"" + std::string trips a false -Wrestrict alarm in GCC 12.
    std::string text(1, '"');
    // Appending native() to a std::string needs a platform whose native paths are narrow strings.
    text += path.native();
    text += '"';
    return text;
}

// Keys are data of any content; control bytes are spelled out so that a log line stays one line.
std::string quotedKey(std::string_view key) {
    std::string text(1, '"');
    for (const char c : key) {
        // Plain char may be signed: without the cast, UTF-8 bytes from 0x80 up would be negative,
        // pass the test below 0x20 and be escaped. A newline in a key becomes \x0a.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(byte));
            text += escaped;
        } else {
            text += c;
        }
    }
    return text + "\"";
}

} // namespace

// Construction succeeds even when no database could be opened; the store then works from memory,
// and persistent() tells the difference.
SqliteSettingsStore::SqliteSettingsStore(std::filesystem::path file, SqliteStoreOptions options)
    : file_(std::move(file)), options_(options) {
    open();
}

// Defined here because destroying connection_ needs SqliteConnection to be a complete type.
SqliteSettingsStore::~SqliteSettingsStore() = default;

void SqliteSettingsStore::open() {
    using detail::OpenStatus;
    if (file_.empty()) {
        rl::logError(std::string("Saves: there is no place for the save file; ") + kNotKept);
        return;
    }
    // A bare file name has an empty parent path, so there is no folder to make. A folder that
    // already exists is not an error.
    if (const std::filesystem::path folder = file_.parent_path(); !folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            rl::logError("Saves: the folder " + quoted(folder) + " for " + quoted(file_) +
                         " cannot be created (" + ec.message() + "); " + kNotKept);
            return;
        }
    }

    auto opened = detail::SqliteConnection::open(file_, options_.busyTimeout, options_.syncEachWrite);
    switch (opened.status) {
    case OpenStatus::Ready:
        connection_ = std::move(opened.connection);
        writable_ = true;
        return;
    // writable_ is not set here, so store() skips the database while lookup() still reads from it.
    case OpenStatus::ReadOnly:
        rl::logError("Saves: " + quoted(file_) + " cannot be written (" + opened.reason +
                     "); saved progress is shown but " + kNotKept);
        connection_ = std::move(opened.connection);
        return;
    case OpenStatus::Busy:
        // A sound file held by another copy of the game is left alone, never set aside.
        rl::logError("Saves: " + quoted(file_) + " cannot be used now: " + opened.reason +
                     "; it is left as it is and " + kNotKept);
        return;
    case OpenStatus::Failed:
        rl::logError("Saves: " + quoted(file_) + " cannot be used: " + opened.reason + "; " + kNotKept);
        return;
    // The one status that goes on to the recovery below; the others have returned by now.
    case OpenStatus::Damaged:
        break;
    }

    const std::string problem = "Saves: " + quoted(file_) + " cannot be used: " + opened.reason + ".";
    const detail::MoveAsideResult moved = detail::moveAside(file_);
    // An empty movedTo means the damaged file is still in place, so opening again would only meet
    // it once more.
    if (moved.movedTo.empty()) {
        rl::logError(problem + " It could not be moved aside (" + moved.error + ") and was left as it is; " +
                     kNotKept);
        return;
    }
    // Recorded before the remaining checks, so the new location is known even if no fresh file can
    // be started.
    damagedFileMovedTo_ = moved.movedTo;
    if (!moved.error.empty()) {
        rl::logError(problem + " It was moved aside to " + quoted(moved.movedTo) + ", but " + moved.error +
                     "; " + kNotKept);
        return;
    }
    auto fresh = detail::SqliteConnection::open(file_, options_.busyTimeout, options_.syncEachWrite);
    // Only Ready will do here: a fresh connection of any other status is dropped and the session
    // runs from memory.
    if (fresh.status != OpenStatus::Ready) {
        rl::logError(problem + " It was moved aside to " + quoted(moved.movedTo) +
                     ", but no new save file could be started (" + fresh.reason + "); " + kNotKept);
        return;
    }
    connection_ = std::move(fresh.connection);
    writable_ = true;
    rl::logError(problem + " It was moved aside to " + quoted(moved.movedTo) +
                 " and a new, empty save file was started.");
}

std::vector<std::pair<std::string, std::variant<std::int32_t, float, std::string>>>
SqliteSettingsStore::entries() {
    // The set merges saved and unsaved keys, so a key present in both is listed once, and the
    // result is sorted by key. If keys() fails, just the unsaved ones are listed.
    std::set<std::string, std::less<>> keys;
    if (connection_ != nullptr) {
        if (auto saved = connection_->keys()) {
            keys.insert(saved->begin(), saved->end());
        }
    }
    for (const auto& [key, value] : unsaved_) {
        keys.insert(key);
    }
    std::vector<std::pair<std::string, std::variant<std::int32_t, float, std::string>>> out;
    for (const std::string& key : keys) {
        const auto value = lookup(key);
        if (!value) {
            continue;
        }
        // A value of none of these three types (std::monostate) is left out of the list, although
        // HasKey() reports its key as present.
        if (const auto* i = std::get_if<std::int32_t>(&*value)) {
            out.emplace_back(key, *i);
        } else if (const auto* f = std::get_if<float>(&*value)) {
            out.emplace_back(key, *f);
        } else if (const auto* t = std::get_if<std::string>(&*value)) {
            out.emplace_back(key, *t);
        }
    }
    return out;
}

bool SqliteSettingsStore::persistent() const {
    return connection_ != nullptr && writable_;
}

std::optional<detail::StoredValue> SqliteSettingsStore::lookup(std::string_view key) {
    // Unsaved values come first because the database may hold an older one: with 5 saved and a
    // failed write of 7, GetInt() must return 7.
    if (const auto unsaved = unsaved_.find(key); unsaved != unsaved_.end()) {
        return unsaved->second;
    }
    if (connection_ == nullptr) {
        return std::nullopt;
    }
    auto result = connection_->read(key);
    if (!result.ok) {
        const auto known = lastKnown_.find(key);
        // insert() reports true only for a key not yet in the set, so repeated failures of one key
        // are logged once.
        if (failedReads_.insert(std::string(key)).second) {
            rl::logError("Saves: " + quotedKey(key) + " could not be read from " + quoted(file_) + " (" +
                         result.error + "); " +
                         (known != lastKnown_.end() ? "its last known value is used" : "it reads as empty"));
        }
        if (known != lastKnown_.end()) {
            return known->second;
        }
        return std::nullopt;
    }
    // One successful read, even of a missing key, ends the spell of failures; a later failure is
    // then logged again.
    if (!failedReads_.empty()) {
        failedReads_.clear();
    }
    // Must run before result.value is moved out below. A missing key is passed on too, so that its
    // old value is forgotten.
    remember(key, result.value);
    if (result.value && std::holds_alternative<std::monostate>(*result.value) &&
        unreadableKeys_.insert(std::string(key)).second) {
        rl::logWarning("Saves: " + quotedKey(key) + " in " + quoted(file_) +
                       " holds a value this game cannot read; it reads as empty");
    }
    return std::move(result.value);
}

void SqliteSettingsStore::store(std::string_view key, detail::StoredValue value) {
    if (connection_ != nullptr && writable_) {
        const std::string error = connection_->write(key, value);
        if (error.empty()) {
            remember(key, value);
            if (!failedWrites_.empty()) {
                failedWrites_.clear();
            }
            // Without this, lookup() would go on returning the older unsaved value: after a failed
            // write of 7 and a successful one of 8, it would still give 7.
            if (const auto unsaved = unsaved_.find(key); unsaved != unsaved_.end()) {
                unsaved_.erase(unsaved);
            }
            return;
        }
        if (failedWrites_.insert(std::string(key)).second) {
            rl::logError("Saves: " + quotedKey(key) + " could not be saved to " + quoted(file_) + " (" +
                         error + "); the new value is kept for this session only");
        }
    }
    // Reached with no connection, with a read-only one, or after a failed write.
    unsaved_.insert_or_assign(std::string(key), std::move(value));
}

void SqliteSettingsStore::remember(std::string_view key, const std::optional<detail::StoredValue>& value) {
    const auto known = lastKnown_.find(key);
    if (!value) {
        if (known != lastKnown_.end()) {
            lastKnown_.erase(known);
        }
    } else if (known != lastKnown_.end()) {
        known->second = *value;
    } else {
        lastKnown_.emplace(std::string(key), *value);
    }
}

std::int32_t SqliteSettingsStore::GetInt(std::string_view key) {
    const auto value = lookup(key);
    // Types are not converted: a key holding the float 2.5 reads as 0 here, just like a missing
    // key.
    const auto* number = value ? std::get_if<std::int32_t>(&*value) : nullptr;
    return number != nullptr ? *number : 0;
}

float SqliteSettingsStore::GetFloat(std::string_view key) {
    const auto value = lookup(key);
    const auto* number = value ? std::get_if<float>(&*value) : nullptr;
    return number != nullptr ? *number : 0.0f;
}

std::string SqliteSettingsStore::GetString(std::string_view key) {
    auto value = lookup(key);
    auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text != nullptr ? std::move(*text) : std::string();
}

void SqliteSettingsStore::SetInt(std::string_view key, std::int32_t value) {
    store(key, value);
}

void SqliteSettingsStore::SetFloat(std::string_view key, float value) {
    store(key, value);
}

void SqliteSettingsStore::SetString(std::string_view key, std::string_view value) {
    // The explicit std::string is needed, as a string_view does not convert to one implicitly.
    store(key, std::string(value));
}

bool SqliteSettingsStore::HasKey(std::string_view key) {
    return lookup(key).has_value();
}

} // namespace backends

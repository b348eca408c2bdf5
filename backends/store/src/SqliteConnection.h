#pragma once

#include "backends/store/SqliteSettingsStore.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace backends::detail {

enum class OpenStatus {
    Ready,    // readable and writable
    ReadOnly, // readable, but writes cannot reach the file
    Damaged,  // the file is there but cannot be used as a save database
    Busy,     // another process held the file's lock for longer than the busy timeout
    Failed,   // no database could be opened or created (the file itself is not to blame)
};

// One open save database: the table of keys and the two statements the store runs on it.
//
// Table "settings": key TEXT (the primary key), type TEXT ("int", "float" or "string") and an untyped
// value column. Ints are INTEGER, strings TEXT, floats REAL (a float widened to double is exact, so it
// reads back bit for bit). NaN, which SQLite would turn into NULL, is stored as its 32-bit pattern in
// an INTEGER.
class SqliteConnection {
public:
    struct OpenResult {
        OpenStatus status = OpenStatus::Failed;
        std::string reason; // what is wrong, for every status but Ready
        std::unique_ptr<SqliteConnection> connection;
    };

    // Opens or creates the database, checks it and prepares it for durable writes (synced to the disk
    // before they return, unless `syncEachWrite` is off). Nothing is written to a file that is not a
    // sound database.
    static OpenResult open(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout,
                           bool syncEachWrite = true);

    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    struct ReadResult {
        bool ok = true;
        std::optional<StoredValue> value; // nullopt: no such key
        std::string error;
    };
    ReadResult read(std::string_view key);

    // Every key in the table, in order; nullopt when the table can't be read.
    std::optional<std::vector<std::string>> keys();

    // Returns what went wrong; empty when the value is saved.
    std::string write(std::string_view key, const StoredValue& value);

private:
    SqliteConnection() = default;
    // A sound save in a place the game can't write (a read-only folder or file): opened for reading
    // only, without touching the folder.
    static OpenResult openForReading(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout,
                                     const std::string& why);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* replace_ = nullptr;
};

} // namespace backends::detail

/*
 * Keeps typed settings in one SQLite table, one row per key, and decides whether a save file can
 * be used at all. Opening checks the file step by step, from file type through consistency and
 * table layout to writing, and turns the first obstacle into a status and a reason; a file that
 * cannot be written takes a separate read-only path. Once open, read and write reuse two prepared
 * statements, which StatementUse resets after each call. The type name stored beside each value
 * decides how its column is decoded.
 */
#include "SqliteConnection.h"

#include "rl/Log.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sqlite3.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace backends::detail {

namespace {

// The value column has no declared type, so SQLite keeps the storage class that was bound.
// decodeRow relies on this to tell a float stored as REAL from a NaN stored as INTEGER.
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS settings ("
                                     "key TEXT NOT NULL PRIMARY KEY, type TEXT NOT NULL, value"
                                     ") WITHOUT ROWID";
// The column order matters: decodeRow takes the type from column 0 and the value from column 1.
constexpr const char* kSelect = "SELECT type, value FROM settings WHERE key = ?1";
// Replacing the whole row changes type and value together, so a key that goes from int to string
// never pairs the old type with the new value.
constexpr const char* kReplace = "REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)";

// Type names by StoredValue index.
constexpr std::array<std::string_view, 4> kTypeNames{"none", "int", "float", "string"};

struct Failure {
    int code = SQLITE_OK;
    std::string message;
    bool ok() const { return code == SQLITE_OK; }
};

std::string describe(sqlite3* db, int code) {
    std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    // Extended codes keep the primary code in the low byte: SQLITE_IOERR_READ is 266, and 266 &
    // 0xff is 10, SQLITE_IOERR.
    const int primary = code & 0xff;
    if (db != nullptr && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL)) {
        // For these codes the cause often lies with the system, such as a full disk, so its own
        // message is added.
        if (const int error = sqlite3_system_errno(db); error != 0) {
            text += ": " + std::generic_category().message(error);
        }
    }
    return text;
}

// Runs one statement to its end, keeping the first column of every row.
Failure run(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (code != SQLITE_OK) {
        // A failed prepare leaves the statement null, so there is nothing to finalize here.
        return {code, describe(db, code)};
    }
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        // Rows are added to what the vector already holds, so a caller that reuses one must clear
        // it first. A NULL column is kept as an empty string.
        if (rows != nullptr) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            rows->emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
        }
    }
    Failure result;
    if (code != SQLITE_DONE) {
        // The message is read before the statement is finalized, while it still belongs to the
        // failed step.
        result = {code, describe(db, code)};
    }
    sqlite3_finalize(statement);
    return result;
}

// Meant for failures only: a code not listed counts as Damaged, which is why callers that must
// tell other trouble apart ask isDamage first or look at whether the file existed.
OpenStatus statusOf(int code) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OpenStatus::Busy;
    case SQLITE_NOMEM:
        return OpenStatus::Failed;
    default:
        return OpenStatus::Damaged;
    }
}

// The texts all start with "it", so they read on after a mention of the file and can be placed
// inside a longer reason.
std::string problemWith(const Failure& failure) {
    switch (failure.code & 0xff) {
    case SQLITE_NOTADB:
        return "it is not a database";
    case SQLITE_CORRUPT:
        return "it is damaged (" + failure.message + ")";
    case SQLITE_CANTOPEN:
        return "it cannot be opened (" + failure.message + ")";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "it is locked by another process (" + failure.message + ")";
    default:
        return "it cannot be read (" + failure.message + ")";
    }
}

// Narrower than statusOf: only codes that speak about the file's content count, so a full disk or
// a failed read is not taken for damage.
bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A null pointer would bind NULL rather than the empty string.
    const char* bytes = text.empty() ? "" : text.data();
    // The statement is stepped and reset before the text goes away, so SQLite need not copy it.
    return sqlite3_bind_text64(statement, index, bytes, text.size(), nullptr, SQLITE_UTF8);
}

int bindValue(sqlite3_stmt* statement, int index, const StoredValue& value) {
    struct Binder {
        sqlite3_stmt* statement;
        int index;
        int operator()(std::monostate) const { return sqlite3_bind_null(statement, index); }
        int operator()(std::int32_t number) const { return sqlite3_bind_int(statement, index, number); }
        int operator()(float number) const {
            // SQLite turns a bound NaN into NULL, which would lose the value, so its bits go in as
            // an integer: 0x7fc00000 is stored as 2143289344. The 64-bit call is needed because a
            // NaN with its sign bit set exceeds the int32 range.
            if (std::isnan(number)) {
                return sqlite3_bind_int64(statement, index, std::bit_cast<std::uint32_t>(number));
            }
            return sqlite3_bind_double(statement, index, static_cast<double>(number));
        }
        int operator()(const std::string& text) const { return bindText(statement, index, text); }
    };
    // The overload is picked by the alternative the variant holds, the same one whose index gives
    // the type name in write.
    return std::visit(Binder{statement, index}, value);
}

// The view points into SQLite's memory and lasts only until the statement is stepped or reset, so
// decodeRow copies it into strings. An empty blob comes back as a null pointer and becomes an
// empty view.
std::string_view columnBytes(sqlite3_stmt* statement, int column) {
    const void* bytes = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    if (bytes == nullptr || size <= 0) {
        return {};
    }
    return {static_cast<const char*>(bytes), static_cast<std::size_t>(size)};
}

// Anything the game did not write itself (a hand-edited file, say) reads as no value.
StoredValue decodeRow(sqlite3_stmt* statement) {
    const std::string type(columnBytes(statement, 0));
    const int storage = sqlite3_column_type(statement, 1);
    if (type == kTypeNames[1] && storage == SQLITE_INTEGER) {
        const sqlite3_int64 number = sqlite3_column_int64(statement, 1);
        // A number outside the int32 range, such as 2147483648, falls through to no value instead
        // of being cut down to a wrong one.
        if (number >= std::numeric_limits<std::int32_t>::min() &&
            number <= std::numeric_limits<std::int32_t>::max()) {
            return static_cast<std::int32_t>(number);
        }
    } else if (type == kTypeNames[2] && storage == SQLITE_FLOAT) {
        const double number = sqlite3_column_double(statement, 1);
        // A finite double too large for a float, such as 1e39, is rejected because converting it
        // is undefined. Infinities pass, since a float can hold them.
        if (!(std::isfinite(number) &&
              std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max()))) {
            return static_cast<float>(number);
        }
    } else if (type == kTypeNames[2] && storage == SQLITE_INTEGER) {
        // The way back for the NaN case in bindValue: the integer is taken as the float's 32 bits,
        // not as its numeric value.
        const sqlite3_int64 bits = sqlite3_column_int64(statement, 1);
        if (bits >= 0 && bits <= std::numeric_limits<std::uint32_t>::max()) {
            return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        }
    } else if (type == kTypeNames[3] && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
        return std::string(columnBytes(statement, 1));
    }
    return std::monostate{};
}

// Leaves a prepared statement ready for its next use however the current one ends.
class StatementUse {
public:
    // Holds the statement without owning it; the connection finalizes it, so this object must not
    // outlive the connection.
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        // A SELECT left on a row would keep its read transaction open. Clearing the bindings also
        // drops pointers to text that belongs to the caller.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    // A copy would reset the statement a second time, perhaps in the middle of its next use.
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* statement_;
};

// A file name as an SQLite URI: the characters a URI gives meaning to are escaped.
std::string uriOf(const std::filesystem::path& file, const char* query) {
    std::string uri = "file:";
    for (const char c : file.string()) {
        // A raw '?' or '#' would end the path early and a '%' would start an escape. "a#1.db" with
        // "?mode=ro" becomes "file:a%231.db?mode=ro"; the query is added after the loop so that
        // its own '?' keeps its meaning.
        if (c == '%' || c == '?' || c == '#' || static_cast<unsigned char>(c) < 0x20) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X",
                          static_cast<unsigned>(static_cast<unsigned char>(c)));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + query;
}

// Why the game can't write the save where it is, or empty: a read-only folder (a database's journal and
// log live next to it) or a read-only file.
std::string whyNotWritable(const std::filesystem::path& file) {
    // A bare file name has no parent path, so the current folder is checked instead.
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    if (::access(folder.c_str(), W_OK) != 0) {
        return "the folder \"" + folder.string() + "\" cannot be written (" +
               std::generic_category().message(errno) + ")";
    }
    if (::access(file.c_str(), W_OK) != 0) {
        return "the file is read-only (" + std::generic_category().message(errno) + ")";
    }
    return {};
}

} // namespace

// The caller's reason for not writing comes in as why and is returned with the ReadOnly status, or
// leads the message when the file turns out to be empty or cannot be read.
SqliteConnection::OpenResult SqliteConnection::openForReading(const std::filesystem::path& file,
                                                              std::chrono::milliseconds busyTimeout,
                                                              const std::string& why) {
    // Read only, then (when the write-ahead log's index can't be made beside it) as a file nothing
    // else changes: what a clean exit left in the file is all there is to read.
    std::string lastProblem;
    for (const char* query : {"?mode=ro", "?immutable=1"}) {
        // The connection owns the handle from the start, so leaving by return or continue closes
        // it, even after a failed open, which can still leave a handle behind.
        std::unique_ptr<SqliteConnection> connection(new SqliteConnection());
        int code = sqlite3_open_v2(uriOf(file, query).c_str(), &connection->db_,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        sqlite3* db = connection->db_;
        if (code != SQLITE_OK) {
            lastProblem = problemWith({code, describe(db, code)});
            continue;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count()));
        std::vector<std::string> rows;
        if (const Failure failure = run(db, "PRAGMA quick_check", &rows); !failure.ok()) {
            lastProblem = problemWith(failure);
            // Damage and a lock end the search, since opening the file another way would not cure
            // them. Other failures go on to the next way of opening.
            if (isDamage(failure.code)) {
                return {OpenStatus::Damaged, lastProblem, nullptr};
            }
            if (statusOf(failure.code) == OpenStatus::Busy) {
                return {OpenStatus::Busy, lastProblem, nullptr};
            }
            continue;
        }
        // A sound file answers with the single row "ok"; otherwise the rows describe problems, and
        // the first one is quoted.
        if (rows.empty() || rows.front() != "ok") {
            return {OpenStatus::Damaged,
                    "it fails its consistency check (" +
                        (rows.empty() ? std::string("no answer") : rows.front()) + ")",
                    nullptr};
        }
        code = sqlite3_prepare_v3(db, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &connection->select_, nullptr);
        if (code != SQLITE_OK) {
            rows.clear();
            // An empty database has nothing to show; anything else is not a save of this game.
            if (const Failure failure = run(db, "SELECT count(*) FROM sqlite_schema", &rows);
                failure.ok() && !rows.empty() && rows.front() == "0") {
                return {OpenStatus::Failed, why + "; the save file is empty", nullptr};
            }
            return {OpenStatus::Damaged, "it is not a save file of this game (" + describe(db, code) + ")",
                    nullptr};
        }
        // Writes are refused by the store before they reach this connection.
        code =
            sqlite3_prepare_v3(db, kReplace, -1, SQLITE_PREPARE_PERSISTENT, &connection->replace_, nullptr);
        // The connection is still good for reading without this statement; write checks for null
        // and refuses.
        if (code != SQLITE_OK) {
            connection->replace_ = nullptr;
        }
        return {OpenStatus::ReadOnly, why, std::move(connection)};
    }
    return {OpenStatus::Failed, why + "; and it cannot be read there (" + lastProblem + ")", nullptr};
}

// Only Ready and ReadOnly come with a connection; the other statuses carry a reason and a null
// pointer. A file that does not exist yet is created along the way.
SqliteConnection::OpenResult SqliteConnection::open(const std::filesystem::path& file,
                                                    std::chrono::milliseconds busyTimeout,
                                                    bool syncEachWrite) {
    std::error_code ec;
    const auto fileStatus = std::filesystem::status(file, ec);
    // Remembered before SQLite can create the file, because the same error means different things:
    // an existing file may be Damaged, while a new one has merely Failed to be created.
    const bool existed = std::filesystem::exists(fileStatus);
    if (existed && std::filesystem::is_directory(fileStatus)) {
        return {OpenStatus::Damaged, "it is a folder, not a file", nullptr};
    }
    if (existed && !std::filesystem::is_regular_file(fileStatus)) {
        return {OpenStatus::Damaged, "it is not a regular file", nullptr};
    }
    // A save the game may read but not write is read as it is: nothing in or beside it can change.
    if (existed) {
        if (const std::string why = whyNotWritable(file); !why.empty()) {
            return openForReading(file, busyTimeout, why);
        }
    }

    std::unique_ptr<SqliteConnection> connection(new SqliteConnection());
    int code =
        sqlite3_open_v2(file.c_str(), &connection->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3* db = connection->db_;
    if (code != SQLITE_OK) {
        const Failure failure{code, describe(db, code)};
        if (existed) {
            return {OpenStatus::Damaged, problemWith(failure), nullptr};
        }
        return {OpenStatus::Failed, "it cannot be created (" + failure.message + ")", nullptr};
    }
    // From here on codes may carry extra detail in their higher bits, so they are compared by
    // their low byte.
    sqlite3_extended_result_codes(db, 1);
    // Until the file is known to be sound, closing must not fold the write-ahead log into it: a damaged
    // file and its log are set aside exactly as they were found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
    // Set before the first statement, so that the checks below already wait for another process's
    // lock instead of failing at once.
    sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count()));

    std::vector<std::string> rows;
    // The full check, not the quick one: a file whose rows are out of key order passes the quick check,
    // yet a write to it doesn't read back (the lookup misses the row the write replaced). The table is a
    // few dozen rows, so the full check costs nothing to speak of.
    if (const Failure failure = run(db, "PRAGMA integrity_check", &rows); !failure.ok()) {
        const OpenStatus status = statusOf(failure.code);
        if (!existed && status == OpenStatus::Damaged) {
            return {OpenStatus::Failed, "it cannot be created (" + failure.message + ")", nullptr};
        }
        return {status, problemWith(failure), nullptr};
    }
    if (rows.empty() || rows.front() != "ok") {
        const std::string first = rows.empty() ? "no answer" : rows.front();
        return {OpenStatus::Damaged, "it fails its consistency check (" + first + ")", nullptr};
    }

    // A database that something else made is set aside before anything is written to it.
    if (const Failure probe = run(db, "SELECT type, value FROM settings WHERE key = ''"); !probe.ok()) {
        if (statusOf(probe.code) == OpenStatus::Busy) {
            return {OpenStatus::Busy, problemWith(probe), nullptr};
        }
        // The vector still holds the "ok" of the integrity check, which would otherwise be read as
        // the count.
        rows.clear();
        if (const Failure failure = run(db, "SELECT count(*) FROM sqlite_schema", &rows); !failure.ok()) {
            return {statusOf(failure.code), problemWith(failure), nullptr};
        }
        // A count of 0 means a database with nothing in it, such as one just created, whose
        // missing table is made further down. Anything else belongs to another program.
        if (rows.empty() || rows.front() != "0") {
            return {OpenStatus::Damaged, "it is not a save file of this game (" + probe.message + ")",
                    nullptr};
        }
    }

    // Trouble with writing is noted here rather than returned at once, because the save may still
    // be readable; it ends as ReadOnly if both statements can be prepared.
    std::string writeProblem;
    // SQLite may open a file read-only although writing was asked for, so the handle is asked what
    // it got.
    if (sqlite3_db_readonly(db, "main") == 1) {
        writeProblem = "the file is read-only";
    } else {
        rows.clear();
        // The level is set before the log's mode, whose switch is itself a write to the new file.
        Failure failure = run(db, syncEachWrite ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
        if (failure.ok()) {
            failure = run(db, "PRAGMA journal_mode=WAL", &rows);
        }
        // SQLite reports a refused change of mode through the returned row, not as an error, so
        // the answer has to be compared.
        if (failure.ok() && (rows.empty() || rows.front() != "wal")) {
            rl::logWarning("Saves: \"" + file.string() + "\" cannot use a write-ahead log (journal mode " +
                           (rows.empty() ? std::string("unknown") : rows.front()) +
                           "); writes stay durable but wait longer for another running copy of the game");
        }
        if (failure.ok()) {
            failure = run(db, kCreateTable);
        }
        if (!failure.ok()) {
            // Damage and a lock get their own status. What remains, such as a full disk, only
            // stops writing and becomes writeProblem.
            if (isDamage(failure.code)) {
                return {OpenStatus::Damaged, problemWith(failure), nullptr};
            }
            if (statusOf(failure.code) == OpenStatus::Busy) {
                return {OpenStatus::Busy, problemWith(failure), nullptr};
            }
            writeProblem = failure.message;
        }
    }

    for (auto [sql, statement] :
         {std::pair{kSelect, &connection->select_}, std::pair{kReplace, &connection->replace_}}) {
        // Preparing also checks that the table and its columns exist, so a new file whose table
        // could not be created is caught here.
        code = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
        if (code != SQLITE_OK) {
            const Failure failure{code, describe(db, code)};
            if (statusOf(code) == OpenStatus::Busy) {
                return {OpenStatus::Busy, problemWith(failure), nullptr};
            }
            // With no write problem to explain it, a statement that does not fit an existing file
            // points at the file itself.
            if (existed && writeProblem.empty()) {
                return {OpenStatus::Damaged, problemWith(failure), nullptr};
            }
            const std::string problem = writeProblem.empty() ? failure.message : writeProblem;
            return {OpenStatus::Failed,
                    (existed ? "it cannot be written (" : "it cannot be created (") + problem + ")", nullptr};
        }
    }

    // This path returns with checkpoint-on-close still turned off, so closing the connection
    // leaves the file and its log as they are.
    if (!writeProblem.empty()) {
        return {OpenStatus::ReadOnly, writeProblem, std::move(connection)};
    }
    // The file has passed its checks and can be written, so closing may fold the log into it
    // again.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, static_cast<int*>(nullptr));
    return {OpenStatus::Ready, {}, std::move(connection)};
}

SqliteConnection::~SqliteConnection() {
    // Statements go before the handle they belong to. Finalizing or closing a null pointer does
    // nothing, so a connection dropped halfway through opening is handled too.
    sqlite3_finalize(select_);
    sqlite3_finalize(replace_);
    sqlite3_close_v2(db_);
}

// An empty list means a save without settings, while no value means the query failed, so callers
// can tell the two apart.
std::optional<std::vector<std::string>> SqliteConnection::keys() {
    std::vector<std::string> rows;
    if (const Failure failure = run(db_, "SELECT key FROM settings ORDER BY key", &rows); !failure.ok()) {
        return std::nullopt;
    }
    return rows;
}

SqliteConnection::ReadResult SqliteConnection::read(std::string_view key) {
    // The guard resets the statement only after the result is built, so decodeRow and describe
    // still see the current row or error.
    const StatementUse use(select_);
    int code = bindText(select_, 1, key);
    if (code == SQLITE_OK) {
        code = sqlite3_step(select_);
    }
    if (code == SQLITE_DONE) {
        return {};
    }
    if (code != SQLITE_ROW) {
        return {false, std::nullopt, describe(db_, code)};
    }
    // A row whose content does not fit its type still counts as a successful read, and its value
    // is then monostate.
    return {true, decodeRow(select_), {}};
}

// Returns an empty string on success and the reason otherwise. No transaction is opened around it,
// so each write commits on its own when the step finishes.
std::string SqliteConnection::write(std::string_view key, const StoredValue& value) {
    if (replace_ == nullptr) {
        return "the save file is open for reading only";
    }
    const StatementUse use(replace_);
    int code = bindText(replace_, 1, key);
    if (code == SQLITE_OK) {
        // The type name is taken from the same variant as the value, so the two columns agree; the
        // names are static and outlive the step.
        code = bindText(replace_, 2, kTypeNames[value.index()]);
    }
    if (code == SQLITE_OK) {
        code = bindValue(replace_, 3, value);
    }
    if (code == SQLITE_OK) {
        code = sqlite3_step(replace_);
    }
    // REPLACE yields no rows, so SQLITE_DONE is the only successful end; a failed bind skips the
    // later steps and is described below.
    if (code == SQLITE_DONE) {
        return {};
    }
    return describe(db_, code);
}

} // namespace backends::detail

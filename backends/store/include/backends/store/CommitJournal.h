#pragma once

#include "game/platform/SettingsStore.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backends {

// A store that notes every write in a journal file beside doing it, so that a crash test can tell
// afterwards which writes had returned when the game was killed. Each write appends
//
//   B <seq> <int|float|string> <key as hex> <value>     before the write
//   D <seq>                                             once it has returned
//
// and each opening appends "S <pid>". Ints are decimal, floats their 32-bit pattern in hex (exact),
// strings hex. Each line is one write(2) on a file opened for appending, so a killed process leaves
// whole lines (the page cache keeps them); a reader ignores a last line without its newline.
class JournalingSettingsStore final : public game::SettingsStore {
public:
    JournalingSettingsStore(std::unique_ptr<game::SettingsStore> inner, const std::filesystem::path& journal);
    ~JournalingSettingsStore() override;
    JournalingSettingsStore(const JournalingSettingsStore&) = delete;
    JournalingSettingsStore& operator=(const JournalingSettingsStore&) = delete;

    std::int32_t GetInt(std::string_view key) override { return inner_->GetInt(key); }
    float GetFloat(std::string_view key) override { return inner_->GetFloat(key); }
    std::string GetString(std::string_view key) override { return inner_->GetString(key); }
    void SetInt(std::string_view key, std::int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override { return inner_->HasKey(key); }

    game::SettingsStore& inner() { return *inner_; }
    bool journaling() const { return fd_ >= 0; }

private:
    std::uint64_t begin(const char* type, std::string_view key, const std::string& value);
    void done(std::uint64_t seq);
    void append(const std::string& line);

    std::unique_ptr<game::SettingsStore> inner_;
    int fd_ = -1;
    std::uint64_t seq_ = 0;
};

// What a journal says about each key: the last write that returned, and the writes begun after it whose
// ends the journal never saw (one per kill that came in the middle of a write): the store may hold the
// returned value or any of those, never anything else.
struct JournaledWrite {
    std::string type;  // "int", "float" or "string"
    std::string value; // as the journal writes it
};
struct JournaledKey {
    std::optional<JournaledWrite> returned;
    std::vector<JournaledWrite> unfinished;
};
struct JournalReading {
    std::map<std::string, JournaledKey> keys;
    std::size_t writesBegun = 0;
    std::size_t writesReturned = 0;
    std::size_t openings = 0;
    // The last whole line's kind ('S', 'B', 'D'), 0 for an empty journal.
    char lastKind = 0;
    std::vector<std::string> problems; // lines that can't be read (other than a torn last line)
};
JournalReading readCommitJournal(const std::filesystem::path& journal);

// Reads a growing journal a piece at a time: each update reads only the whole lines added since the
// last one, so a long campaign doesn't read its whole journal after every kill.
class CommitJournalReader {
public:
    explicit CommitJournalReader(std::filesystem::path journal) : journal_(std::move(journal)) {}
    const JournalReading& update();
    const JournalReading& reading() const { return reading_; }

private:
    void readLine(const std::string& line);
    std::filesystem::path journal_;
    JournalReading reading_;
    std::uintmax_t offset_ = 0;
    std::size_t lineNumber_ = 0;
    std::map<std::uint64_t, std::string> open_; // writes begun in the current opening, by number
};

// The value a store holds for a key, in the journal's notation, read under the given type.
std::string journalValue(game::SettingsStore& store, const std::string& key, const std::string& type);

} // namespace backends

/*
 * Wraps a settings store so that a text journal shows which writes began and which returned, and
 * reads that journal back. Each setter appends a B line, calls the inner store, then appends a D
 * line with the same sequence number, so a process that dies in between leaves a B without its D.
 * The reader continues from where it last stopped, pairs lines by number through open_, and keeps
 * the returned and unfinished writes under each key.
 */
#include "backends/store/CommitJournal.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace backends {

namespace {

// Keys and strings are journaled this way because readLine splits its fields at white space, which
// a raw text could contain. For example, "a b" becomes 612062.
std::string hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2 + 1);
    for (const char ch : bytes) {
        // Where char is signed, a byte above 0x7f would be negative without this cast, and the
        // shift would index before the table.
        const auto c = static_cast<unsigned char>(ch);
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out.empty() ? "-" : out; // "-" keeps an empty text one word
}

std::optional<std::string> unhex(const std::string& text) {
    if (text == "-") {
        return std::string();
    }
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        if (std::sscanf(text.c_str() + i, "%2x", &value) != 1) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(value));
    }
    return out;
}

// The bit pattern keeps the exact value, where decimal text could round it; 1.0f gives 3f800000.
std::string floatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char text[16];
    std::snprintf(text, sizeof text, "%08x", bits);
    return text;
}

} // namespace

JournalingSettingsStore::JournalingSettingsStore(std::unique_ptr<game::SettingsStore> inner,
                                                 const std::filesystem::path& journal)
    : inner_(std::move(inner)) {
    // O_APPEND keeps the lines of earlier openings. If the open fails, append does nothing and
    // settings still reach the inner store.
    fd_ = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ >= 0) {
        append("S " + std::to_string(::getpid()) + "\n");
    }
}

JournalingSettingsStore::~JournalingSettingsStore() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void JournalingSettingsStore::append(const std::string& line) {
    if (fd_ < 0) {
        return;
    }
    std::size_t written = 0;
    // A write may take only part of the line, so the rest is sent again from where it stopped. On
    // failure the line is given up and the setter carries on.
    while (written < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
        if (n <= 0) {
            return;
        }
        written += static_cast<std::size_t>(n);
    }
}

std::uint64_t JournalingSettingsStore::begin(const char* type, std::string_view key,
                                             const std::string& value) {
    const std::uint64_t seq = ++seq_;
    append("B " + std::to_string(seq) + " " + type + " " + hex(key) + " " + value + "\n");
    return seq;
}

void JournalingSettingsStore::done(std::uint64_t seq) {
    append("D " + std::to_string(seq) + "\n");
}

void JournalingSettingsStore::SetInt(std::string_view key, std::int32_t value) {
    // The B line must go out before the inner call and the D line after it; if the inner store
    // throws, no D is written and the write stays unfinished.
    const auto seq = begin("int", key, std::to_string(value));
    inner_->SetInt(key, value);
    done(seq);
}

void JournalingSettingsStore::SetFloat(std::string_view key, float value) {
    const auto seq = begin("float", key, floatBits(value));
    inner_->SetFloat(key, value);
    done(seq);
}

void JournalingSettingsStore::SetString(std::string_view key, std::string_view value) {
    const auto seq = begin("string", key, hex(value));
    inner_->SetString(key, value);
    done(seq);
}

JournalReading readCommitJournal(const std::filesystem::path& journal) {
    CommitJournalReader reader(journal);
    return reader.update();
}

const JournalReading& CommitJournalReader::update() {
    std::ifstream in(journal_, std::ios::binary);
    if (!in) {
        return reading_;
    }
    in.seekg(static_cast<std::streamoff>(offset_));
    std::stringstream added;
    added << in.rdbuf();
    const std::string text = added.str();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            break; // a torn last line waits for its end; as far as anyone can tell its write never began
        }
        readLine(text.substr(start, end - start));
        start = end + 1;
    }
    // Only complete lines are consumed. With "S 12\nB 1 in" the offset moves by 5, and the next
    // call reads the B line again from its start.
    offset_ += start;
    return reading_;
}

void CommitJournalReader::readLine(const std::string& text) {
    ++lineNumber_;
    std::istringstream line(text);
    std::string kind;
    line >> kind;
    auto bad = [&] { reading_.problems.push_back("line " + std::to_string(lineNumber_) + " can't be read"); };
    if (kind == "S") {
        // A new opening: what the last one left unfinished stays unfinished for good.
        open_.clear();
        ++reading_.openings;
        reading_.lastKind = 'S';
    } else if (kind == "B") {
        std::uint64_t seq = 0;
        std::string type, key, value;
        const auto plainKey = (line >> seq >> type >> key >> value) ? unhex(key) : std::nullopt;
        if (!plainKey) {
            bad();
            return;
        }
        open_[seq] = *plainKey;
        reading_.keys[*plainKey].unfinished.push_back(JournaledWrite{type, value});
        ++reading_.writesBegun;
        reading_.lastKind = 'B';
    } else if (kind == "D") {
        std::uint64_t seq = 0;
        // A D line counts only if its B was seen since the last S; otherwise it is listed as a
        // problem and changes no key.
        if (!(line >> seq) || !open_.count(seq)) {
            bad();
            return;
        }
        auto& entry = reading_.keys[open_[seq]];
        entry.returned = entry.unfinished.back();
        // A returned write also settles older unfinished ones for its key: after B 1, S, B 2, D 2
        // on one key, nothing is left unfinished.
        entry.unfinished.clear();
        open_.erase(seq);
        ++reading_.writesReturned;
        reading_.lastKind = 'D';
    } else {
        bad();
    }
}

// Gives a stored value in the same text form the setters put in B lines, so the two can be
// compared as strings.
std::string journalValue(game::SettingsStore& store, const std::string& key, const std::string& type) {
    if (type == "int") {
        return std::to_string(store.GetInt(key));
    }
    if (type == "float") {
        return floatBits(store.GetFloat(key));
    }
    return hex(store.GetString(key));
}

} // namespace backends

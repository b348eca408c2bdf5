/*
 * Turns a recorded session into line-based text and back. formatReplay joins the header, the
 * frames and, when there is an outcome, the end lines and a checksum. parseReplay walks the same
 * layout line by line as a state machine, from header to frames to outcome to done. Helpers below
 * it throw a LineError, which parseReplay turns into an error with a line number, and
 * readReplayFile adds the file's path. Writers and readers mirror each other, so a change to one
 * line's form has to be made on both sides.
 */
#include "replay/ReplayFile.h"

#include "rl/input/KeyCode.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace app {

namespace {

using Kind = rl::InputEvent::Kind;

// Every control character below 0x20 is escaped, so a quoted text never holds a real newline and
// one record stays on one line. tokens undoes it: a"b is written as "a\"b" and read back as a"b.
std::string quote(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            // The cast matters where char is signed: a byte such as 0xC3 from UTF-8 text would be
            // negative and count as below 0x20. With it, bytes from 0x80 up are written as they
            // are, and 0x01 becomes \x01.
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// Nine significant digits are enough for any finite float to read back as the same value; 0.1f is
// written as 0.100000001. Fewer digits could make a replay drift from its recording.
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// The double needs 17 digits for the same guarantee, so the two overloads must stay apart.
std::string number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The type word goes first so that an int 1 and a float 1 stay different values when read back.
// The prefix is "saved " in the header and "outcome saved " at the end, which is why parseSaved is
// told where the type word stands.
std::string savedLine(const char* prefix, const std::pair<std::string, SavedValue>& e) {
    std::string out = prefix;
    if (const auto* i = std::get_if<std::int32_t>(&e.second)) {
        out += "int " + quote(e.first) + " " + std::to_string(*i);
    } else if (const auto* f = std::get_if<float>(&e.second)) {
        out += "float " + quote(e.first) + " " + number(*f);
    } else {
        out += "string " + quote(e.first) + " " + quote(std::get<std::string>(e.second));
    }
    return out + "\n";
}

// The menus' focus commands by name, in the order of rl::ui::NavCommand.
constexpr std::string_view kNavNames[] = {"up",   "down",     "left",   "right",
                                          "next", "previous", "submit", "cancel"};

// A code outside the table gives "?", which navCode does not know, so a line holding it is refused
// on reading.
std::string_view navName(int code) {
    return code >= 0 && code < static_cast<int>(std::size(kNavNames)) ? kNavNames[code] : "?";
}

// The position in kNavNames is the code, so reordering the table would change the meaning of
// existing files. Unknown names give -1 because 0 is already "up".
int navCode(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kNavNames); ++i) {
        if (kNavNames[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

constexpr std::string_view kLevelNames[] = {"info", "warning", "error"}; // by rl::LogLevel

// Unlike navName, an unknown code falls back to a real name, so the note's line can still be
// parsed.
std::string_view levelName(int code) {
    return code >= 0 && code < static_cast<int>(std::size(kLevelNames)) ? kLevelNames[code] : "info";
}

// Gives -1 for an unknown name, which parseEvent turns into an error.
int levelCode(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kLevelNames); ++i) {
        if (kLevelNames[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Gives the part of the line after "input " or "during STEP "; parseEvent is its inverse and must
// accept each form written here. The switch has no default, so compilers can warn about a kind
// left out, and a value outside the enum ends at "?".
std::string eventText(const rl::InputEvent& e) {
    switch (e.kind) {
    case Kind::Key:
        // Keys are written by name and looked up again with keyCodeFromName, so the file does not
        // depend on the numbers behind the key codes.
        return "key " + std::string(rl::toString(static_cast<rl::KeyCode>(e.code))) +
               (e.down ? " down" : " up");
    case Kind::MouseButton:
        return "mouse-button " + std::to_string(e.code) + (e.down ? " down" : " up");
    case Kind::MousePosition:
        return "mouse " + number(e.x) + " " + number(e.y);
    case Kind::Axis:
        // An empty source is left out altogether, and parseEvent reads the shorter line as an
        // empty source, so both forms come back unchanged.
        return "axis " + quote(e.name) + " " + number(e.x) + (e.source.empty() ? "" : " " + quote(e.source));
    case Kind::TouchBegin:
        return "touch-begin " + std::to_string(e.code) + " " + number(e.x) + " " + number(e.y);
    case Kind::TouchMove:
        return "touch-move " + std::to_string(e.code) + " " + number(e.x) + " " + number(e.y);
    case Kind::TouchEnd:
        return "touch-end " + std::to_string(e.code);
    case Kind::Acceleration:
        return "tilt " + number(e.x) + " " + number(e.y) + " " + number(e.z);
    case Kind::PointerDown:
        return "press " + quote(e.name);
    case Kind::PointerUp:
        return "release " + quote(e.name);
    case Kind::Slider:
        return "slider " + quote(e.name) + " " + number(e.x);
    case Kind::Background:
        return e.down ? "background" : "foreground";
    case Kind::Navigate:
        return "navigate " + std::string(navName(e.code));
    case Kind::Note:
        return "note " + std::string(levelName(e.code)) + " " + quote(e.name);
    // The size travels in the event's x and y but is written as whole numbers, because the reader
    // takes it with integer<int> and would refuse a fraction.
    case Kind::Screen:
        return "screen " + std::to_string(static_cast<int>(e.x)) + " " +
               std::to_string(static_cast<int>(e.y));
    }
    return "?";
}

// ---- reading

struct LineError {
    // Holds the message without a line number; the helpers don't know the line, and parseReplay
    // puts it in front when it catches this.
    std::string message;
};

// Splits a line into words and quoted texts.
std::vector<std::string> tokens(std::string_view line) {
    // The quotes are dropped, so callers know an item only by its position: axis "Move X" 0.5
    // gives three items, axis, Move X and 0.5. An empty quoted text still counts as an item.
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        // Only the space separates items; a tab or carriage return outside quotes becomes part of
        // a word. A line of spaces gives no items, and parseReplay skips it.
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::string t;
        if (line[i] != '"') {
            while (i < line.size() && line[i] != ' ') {
                if (line[i] == '"') {
                    throw LineError{"a quote inside a word"};
                }
                t += line[i++];
            }
            out.push_back(std::move(t));
            continue;
        }
        ++i;
        // Tells a closing quote from the end of the line, since both end the loop below.
        bool closed = false;
        while (i < line.size()) {
            const char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c != '\\') {
                t += c;
                continue;
            }
            // A backslash as the very last character has nothing to escape; leaving with closed
            // still false reports the text as not closed.
            if (i >= line.size()) {
                break;
            }
            const char esc = line[i++];
            switch (esc) {
            case 'n':
                t += '\n';
                break;
            case 't':
                t += '\t';
                break;
            case 'r':
                t += '\r';
                break;
            case '"':
            case '\\':
                t += esc;
                break;
            case 'x': {
                unsigned v = 0;
                // The length is tested first so that the pointers never pass the end of the line.
                // from_chars must then use up both characters: \x0a gives a newline, while \x1g
                // stops after one digit and is refused.
                if (i + 2 > line.size() ||
                    std::from_chars(line.data() + i, line.data() + i + 2, v, 16).ptr != line.data() + i + 2) {
                    throw LineError{"a \\x escape without two hex digits"};
                }
                t += static_cast<char>(v);
                i += 2;
                break;
            }
            default:
                throw LineError{std::string("an unknown escape \\") + esc};
            }
        }
        if (!closed) {
            throw LineError{"a quoted text that is not closed"};
        }
        // Without this, "a""b" would quietly become two items.
        if (i < line.size() && line[i] != ' ') {
            throw LineError{"no space after a quoted text"};
        }
        out.push_back(std::move(t));
    }
    return out;
}

// The count n includes the leading words, so "key NAME down|up" needs 4 with "input" in front.
// Callers run this before they index into t, which keeps those accesses in range.
void need(const std::vector<std::string>& t, std::size_t n, const char* form) {
    if (t.size() != n) {
        throw LineError{std::string("expected '") + form + "'"};
    }
}

// Both bounds are inclusive. from_chars accepts no leading space or plus sign and reports overflow
// in ec; comparing ptr with the end refuses leftovers such as the x in 12x. T sets the range that
// can be parsed at all, lo and hi narrow it: a width of 70000 fits an int but is over 65536.
template <class T> T integer(const std::string& s, const char* what, T lo, T hi) {
    T v{};
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size() || v < lo || v > hi) {
        throw LineError{std::string(what) + " '" + s + "' is not a whole number from " + std::to_string(lo) +
                        " to " + std::to_string(hi)};
    }
    return v;
}

double real(const std::string& s, const char* what) {
    // strtod sets errno on a range error but doesn't clear it on success, so an old ERANGE would
    // otherwise fail a good number.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // An empty text needs its own test, because end then equals the end of the text and looks
    // fully read. The isfinite test is there because strtod itself accepts "inf" and "nan".
    if (s.empty() || end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) {
        throw LineError{std::string(what) + " '" + s + "' is not a number"};
    }
    return v;
}

// The range is checked while the value is still a double, since converting one too large for a
// float is undefined behaviour. 1e39 passes real but is above the largest float, about 3.4e38.
float realf(const std::string& s, const char* what) {
    const double v = real(s, what);
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
        throw LineError{std::string(what) + " '" + s + "' is out of range"};
    }
    return static_cast<float>(v);
}

// Exactly 16 digits are required, the width hex64 writes, so a hash that lost a digit is an error
// and not a smaller number.
std::uint64_t hexValue(const std::string& s, const char* what) {
    std::uint64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (s.size() != 16 || r.ec != std::errc{} || r.ptr != s.data() + s.size()) {
        throw LineError{std::string(what) + " '" + s + "' is not 16 hex digits"};
    }
    return v;
}

bool upDown(const std::string& s) {
    if (s == "down") {
        return true;
    }
    if (s == "up") {
        return false;
    }
    throw LineError{"'" + s + "' is neither down nor up"};
}

// The inverse of eventText. The verb in t[1] picks the form, the word count is checked before any
// operand is read, and fields the form doesn't mention keep the defaults of InputEvent.
rl::InputEvent parseEvent(const std::vector<std::string>& t) {
    // t[0] is "input" or "during"
    if (t.size() < 2) {
        throw LineError{"an input line without an event"};
    }
    const std::string& verb = t[1];
    rl::InputEvent e;
    if (verb == "key") {
        need(t, 4, "key NAME down|up");
        const auto key = rl::keyCodeFromName(t[2]);
        if (!key) {
            throw LineError{"no key '" + t[2] + "'"};
        }
        e.kind = Kind::Key;
        e.code = static_cast<int>(*key);
        e.down = upDown(t[3]);
    } else if (verb == "mouse-button") {
        need(t, 4, "mouse-button N down|up");
        e.kind = Kind::MouseButton;
        e.code = integer<int>(t[2], "the button", 0, 2);
        e.down = upDown(t[3]);
    } else if (verb == "mouse") {
        need(t, 4, "mouse X Y");
        e.kind = Kind::MousePosition;
        e.x = realf(t[2], "x");
        e.y = realf(t[3], "y");
    } else if (verb == "axis") {
        if (t.size() != 4 && t.size() != 5) {
            throw LineError{"expected 'axis \"NAME\" VALUE [\"SOURCE\"]'"};
        }
        e.kind = Kind::Axis;
        e.name = t[2];
        e.x = realf(t[3], "the value");
        e.source = t.size() == 5 ? t[4] : std::string();
    } else if (verb == "touch-begin" || verb == "touch-move") {
        need(t, 5, "touch-begin|touch-move FINGER X Y");
        e.kind = verb == "touch-begin" ? Kind::TouchBegin : Kind::TouchMove;
        // eventText writes the finger's number unchecked, so the whole range of int, negatives
        // included, has to be readable.
        e.code = integer<int>(t[2], "the finger", std::numeric_limits<int>::min(),
                              std::numeric_limits<int>::max());
        e.x = realf(t[3], "x");
        e.y = realf(t[4], "y");
    } else if (verb == "touch-end") {
        need(t, 3, "touch-end FINGER");
        e.kind = Kind::TouchEnd;
        e.code = integer<int>(t[2], "the finger", std::numeric_limits<int>::min(),
                              std::numeric_limits<int>::max());
    } else if (verb == "tilt") {
        need(t, 5, "tilt X Y Z");
        e.kind = Kind::Acceleration;
        e.x = realf(t[2], "x");
        e.y = realf(t[3], "y");
        e.z = realf(t[4], "z");
    } else if (verb == "press" || verb == "release") {
        need(t, 3, "press|release \"PATH\"");
        e.kind = verb == "press" ? Kind::PointerDown : Kind::PointerUp;
        // Both the kind and the flag carry the direction here, while eventText picks the word from
        // the kind alone.
        e.down = verb == "press";
        e.name = t[2];
    } else if (verb == "slider") {
        need(t, 4, "slider \"PATH\" VALUE");
        e.kind = Kind::Slider;
        e.name = t[2];
        e.x = realf(t[3], "the value");
    } else if (verb == "background" || verb == "foreground") {
        need(t, 2, "background|foreground");
        // The two words share one kind, and only the flag tells them apart.
        e.kind = Kind::Background;
        e.down = verb == "background";
    } else if (verb == "note") {
        need(t, 4, "note info|warning|error \"TEXT\"");
        e.kind = Kind::Note;
        e.code = levelCode(t[2]);
        if (e.code < 0) {
            throw LineError{"'" + t[2] + "' is not info, warning or error"};
        }
        e.name = t[3];
    } else if (verb == "screen") {
        need(t, 4, "screen WIDTH HEIGHT");
        e.kind = Kind::Screen;
        // Whole numbers up to 65536 are exact in a float, so the size comes back unchanged when
        // eventText casts it to int.
        e.x = static_cast<float>(integer<int>(t[2], "the width", 1, 65536));
        e.y = static_cast<float>(integer<int>(t[3], "the height", 1, 65536));
    } else if (verb == "navigate") {
        need(t, 3, "navigate COMMAND");
        const int code = navCode(t[2]);
        if (code < 0) {
            throw LineError{"no menu command '" + t[2] + "'"};
        }
        e.kind = Kind::Navigate;
        e.code = code;
    } else {
        throw LineError{"no input event '" + verb + "'"};
    }
    return e;
}

// The index of the type word is passed as at: 1 after "saved", 2 after "outcome saved". With at 1,
// saved int "coins" 5 must have 4 items.
std::pair<std::string, SavedValue> parseSaved(const std::vector<std::string>& t, std::size_t at) {
    if (t.size() != at + 3) {
        throw LineError{"expected 'saved int|float|string \"KEY\" VALUE'"};
    }
    const std::string& type = t[at];
    const std::string& key = t[at + 1];
    const std::string& v = t[at + 2];
    if (type == "int") {
        return {key, integer<std::int32_t>(v, "the value", std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max())};
    }
    if (type == "float") {
        // Saved floats may be anything a float holds, including what is not a number.
        if (v == "nan" || v == "-nan" || v == "inf" || v == "-inf") {
            // These go round realf, which refuses everything that isn't finite.
            return {key, static_cast<float>(std::strtod(v.c_str(), nullptr))};
        }
        return {key, realf(v, "the value")};
    }
    if (type == "string") {
        return {key, v};
    }
    throw LineError{"'" + type + "' is not int, float or string"};
}

} // namespace

// The running hash is a parameter so that calls can be chained: hashing "a" and then "b" from that
// result equals hashing "ab" at once. The unsigned multiplication wraps modulo 2^64 by design, and
// the cast keeps bytes above 0x7f from being sign-extended where char is signed.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Padded with zeros to the 16 digits that hexValue demands; 255 becomes 00000000000000ff.
std::string hex64(std::uint64_t value) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
    return buf;
}

// Hashes the relative name and the bytes of each regular file found under dir, so a renamed file
// changes the result as an edited one does. It reports no errors: a folder that doesn't exist
// gives the same value as an empty one.
std::uint64_t contentFingerprint(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) {
            files.push_back(it->path());
        }
    }
    // Directory iteration has no specified order, and the hash depends on order, so the same files
    // could otherwise give different fingerprints.
    std::sort(files.begin(), files.end());
    std::uint64_t hash = fnv1a("content");
    for (const fs::path& f : files) {
        // The path is taken relative to dir and with forward slashes, so the place of the folder
        // and the platform's separator don't enter the hash.
        const std::string rel = f.lexically_relative(dir).generic_string();
        hash = fnv1a(rel, hash);
        // A zero byte parts the name from the contents; without it a file "a" holding "bc" would
        // add the same bytes as a file "ab" holding "c". The length is given because a view made
        // from the bare literal would be empty.
        hash = fnv1a(std::string_view("\0", 1), hash);
        std::ifstream in(f, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        hash = fnv1a(bytes.str(), hash);
    }
    return hash;
}

std::string formatReplayHeader(const Replay& r) {
    std::string out;
    out += std::string(kReplayMagic) + " " + std::to_string(kReplayVersion) + "\n";
    out += "game " + quote(r.game) + "\n";
    out += "seed " + std::to_string(r.seed) + "\n";
    out += "content " + quote(r.contentDir) + " " + hex64(r.contentHash) + "\n";
    // An empty scene name is written as the bare word first, which the parser turns back into an
    // empty name.
    out += r.startScene.empty() ? std::string("start first\n") : "start " + quote(r.startScene) + "\n";
    out += "memory " + std::to_string(r.memory) + "\n";
    out += "screen " + std::to_string(r.screenWidth) + " " + std::to_string(r.screenHeight) + "\n";
    for (const auto& [name, value] : r.statics) {
        out += "static " + quote(name) + " " + quote(value) + "\n";
    }
    for (const auto& e : r.saved) {
        out += savedLine("saved ", e);
    }
    // Tests whether there is a value, not whether it is empty: an empty text is still written, so
    // it stays different from none.
    if (r.adsSandbox) {
        out += "ads-sandbox " + quote(*r.adsSandbox) + "\n";
    }
    if (!r.remoteConfig.empty()) {
        out += "remote-config " + quote(r.remoteConfig) + "\n";
    }
    if (r.remoteConfigText) {
        out += "remote-config-text " + quote(*r.remoteConfigText) + "\n";
    }
    out += "begin\n";
    return out;
}

// The order of lines ties them to their frame. Inputs in before go ahead of the "frame" line,
// because the parser collects them for the next frame; "during" and "sync" lines follow it,
// because the parser adds them to the last frame read.
std::string formatReplayFrame(const ReplayFrame& f) {
    std::string out;
    for (const auto& e : f.before) {
        out += "input " + eventText(e) + "\n";
    }
    out += "frame " + number(f.seconds) + "\n";
    for (const auto& e : f.during) {
        // The late step is written as a word, so the number behind kLate never reaches the file.
        out += "during " + (e.step == StepEvent::kLate ? std::string("late") : std::to_string(e.step)) + " " +
               eventText(e.event) + "\n";
    }
    if (f.sync) {
        out += "sync " + hex64(*f.sync) + "\n";
    }
    return out;
}

// The frame count lets the parser notice frames that were lost or added.
std::string formatReplayEnd(std::size_t frames, const ReplayOutcome& o) {
    std::string out = "end " + std::to_string(frames) + "\n";
    out += "outcome world " + std::to_string(o.objects) + " " + hex64(o.worldHash) + "\n";
    out += "outcome log " + std::to_string(o.logLines) + " " + hex64(o.logHash) + "\n";
    for (const auto& e : o.saved) {
        out += savedLine("outcome saved ", e);
    }
    return out;
}

std::string formatReplayChecksum(std::uint64_t hashOfTheRest) {
    return "checksum " + hex64(hashOfTheRest) + "\n";
}

// With no outcome the text stops after the last frame, without end or checksum lines, and
// parseReplay accepts that form too.
std::string formatReplay(const Replay& r) {
    std::string out = formatReplayHeader(r);
    for (const ReplayFrame& f : r.frames) {
        out += formatReplayFrame(f);
    }
    if (r.outcome) {
        out += formatReplayEnd(r.frames.size(), *r.outcome);
        // The hash is taken before the checksum line is appended, so it covers everything above
        // that line and nothing of the line itself.
        out += formatReplayChecksum(fnv1a(out));
    }
    return out;
}

// Makes one pass and stops at the first bad line, returning none with error set. On success error
// is left untouched.
std::optional<Replay> parseReplay(std::string_view text, std::string& error) {
    Replay r;
    // The section only ever moves forward, and it decides which words a line may start with.
    enum class Section { Header, Frames, Outcome, Done } section = Section::Header;
    // Inputs wait here until the next "frame" line takes them; those with no frame after them are
    // not part of the result.
    std::vector<rl::InputEvent> pending;
    // Only these three header lines are compulsory; for the others, the defaults of Replay stand
    // when they are missing.
    bool haveSeed = false, haveContent = false, haveStart = false;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    std::size_t endFrames = 0;
    while (pos < text.size()) {
        // Kept for the checksum, which covers the text up to the start of its own line.
        const std::size_t lineStart = pos;
        const std::size_t nl = text.find('\n', pos);
        // Even the last line must end in a newline, so a line cut off halfway is never taken for a
        // shorter valid one. The counter hasn't been raised yet, hence the + 1.
        if (nl == std::string_view::npos) {
            error = "line " + std::to_string(lineNo + 1) +
                    ": the file ends in the middle of a line (it is cut short)";
            return std::nullopt;
        }
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        try {
            if (lineNo == 1) {
                const auto t = tokens(line);
                if (t.size() != 2 || t[0] != kReplayMagic) {
                    // The file may be anything, even binary, so the message quotes at most 40
                    // characters and shows those outside printable ASCII as '?'.
                    std::string start(line.substr(0, 40));
                    for (char& c : start) {
                        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
                            c = '?';
                        }
                    }
                    throw LineError{"this is not a Routeline replay (it should start with '" +
                                    std::string(kReplayMagic) + " " + std::to_string(kReplayVersion) +
                                    "', it starts with '" + start + "')"};
                }
                // The accepted range is wide so that a file of another version reaches the message
                // below, which names both versions.
                const int version = integer<int>(t[1], "the format version", 0, 1000000);
                if (version != kReplayVersion) {
                    throw LineError{"the replay is of format version " + std::to_string(version) +
                                    "; this game reads version " + std::to_string(kReplayVersion)};
                }
                continue;
            }
            if (line.empty() || line.front() == '#') {
                continue;
            }
            const auto t = tokens(line);
            if (t.empty()) {
                continue;
            }
            const std::string& w = t[0];
            // Comes before the checksum branch so that a second checksum line is refused too.
            if (section == Section::Done) {
                throw LineError{"nothing may follow the checksum"};
            }
            if (w == "checksum") {
                need(t, 2, "checksum HEX");
                if (section != Section::Outcome) {
                    throw LineError{"a checksum before the end line"};
                }
                const std::uint64_t want = hexValue(t[1], "the checksum");
                // Hashes the raw bytes, the newline before this line included, just as
                // formatReplay hashed its text before appending the checksum.
                const std::uint64_t got = fnv1a(text.substr(0, lineStart));
                if (want != got) {
                    throw LineError{"the file is damaged: its checksum is " + t[1] +
                                    " but its contents give " + hex64(got)};
                }
                section = Section::Done;
                continue;
            }
            if (section == Section::Header) {
                if (w == "game") {
                    need(t, 2, "game \"VERSION\"");
                    r.game = t[1];
                } else if (w == "seed") {
                    need(t, 2, "seed N");
                    r.seed = integer<std::uint64_t>(t[1], "the seed", 0,
                                                    std::numeric_limits<std::uint64_t>::max());
                    haveSeed = true;
                } else if (w == "content") {
                    need(t, 3, "content \"DIR\" FINGERPRINT");
                    r.contentDir = t[1];
                    r.contentHash = hexValue(t[2], "the content fingerprint");
                    haveContent = true;
                } else if (w == "start") {
                    need(t, 2, "start first|\"SCENE\"");
                    r.startScene = t[1] == "first" ? std::string() : t[1];
                    haveStart = true;
                } else if (w == "memory") {
                    need(t, 2, "memory MEGABYTES");
                    r.memory = integer<int>(t[1], "the memory", 0, 1 << 30);
                } else if (w == "screen") {
                    need(t, 3, "screen WIDTH HEIGHT");
                    r.screenWidth = integer<int>(t[1], "the width", 1, 65536);
                    r.screenHeight = integer<int>(t[2], "the height", 1, 65536);
                } else if (w == "static") {
                    need(t, 3, "static \"NAME\" \"VALUE\"");
                    // Repeated "static" and "saved" lines add up in file order, whereas a repeated
                    // line with a single value, such as "seed", replaces the earlier one.
                    r.statics.emplace_back(t[1], t[2]);
                } else if (w == "saved") {
                    r.saved.push_back(parseSaved(t, 1));
                } else if (w == "ads-sandbox") {
                    need(t, 2, "ads-sandbox \"TEXT\"");
                    r.adsSandbox = t[1];
                } else if (w == "remote-config") {
                    need(t, 2, "remote-config \"SOURCE\"");
                    r.remoteConfig = t[1];
                } else if (w == "remote-config-text") {
                    need(t, 2, "remote-config-text \"TEXT\"");
                    r.remoteConfigText = t[1];
                } else if (w == "begin") {
                    need(t, 1, "begin");
                    // Checked only at "begin" because the header's lines may come in any order;
                    // the message names the first one missing.
                    if (!haveSeed || !haveContent || !haveStart) {
                        throw LineError{std::string("the header has no ") +
                                        (!haveSeed      ? "seed"
                                         : !haveContent ? "content"
                                                        : "start") +
                                        " line"};
                    }
                    section = Section::Frames;
                } else {
                    throw LineError{"'" + w + "' is not a line of the header"};
                }
                continue;
            }
            if (section == Section::Frames) {
                if (w == "input") {
                    pending.push_back(parseEvent(t));
                } else if (w == "during") {
                    if (r.frames.empty()) {
                        throw LineError{"an input during a frame before the first frame"};
                    }
                    if (t.size() < 2) {
                        throw LineError{"expected 'during STEP EVENT'"};
                    }
                    StepEvent e;
                    e.step =
                        t[1] == "late" ? StepEvent::kLate : integer<int>(t[1], "the physics step", 0, 1000);
                    // Late counts after every step.
                    const auto order = [](int step) { return step == StepEvent::kLate ? 1 << 30 : step; };
                    if (!r.frames.back().during.empty() &&
                        order(r.frames.back().during.back().step) > order(e.step)) {
                        throw LineError{"the steps of a frame's inputs go backwards"};
                    }
                    // Drops the word "during" so that the step takes the first place and the verb
                    // is at index 1, where parseEvent looks: during 3 press "Play" becomes 3,
                    // press, Play.
                    std::vector<std::string> rest(t.begin() + 1, t.end());
                    e.event = parseEvent(rest);
                    r.frames.back().during.push_back(std::move(e));
                } else if (w == "sync") {
                    need(t, 2, "sync HEX");
                    // Each frame has at most one digest, and it may stand before or after the
                    // frame's "during" lines.
                    if (r.frames.empty() || r.frames.back().sync) {
                        throw LineError{"a sync line that follows no frame"};
                    }
                    r.frames.back().sync = hexValue(t[1], "the world's digest");
                } else if (w == "frame") {
                    need(t, 2, "frame SECONDS");
                    ReplayFrame f;
                    f.seconds = real(t[1], "the frame time");
                    // Zero is a valid frame time. NaN would slip through both comparisons, but
                    // real has already refused it.
                    if (f.seconds < 0 || f.seconds > 3600) {
                        throw LineError{"the frame time " + t[1] + " is not from 0 to 3600 seconds"};
                    }
                    f.before = std::move(pending);
                    // A moved-from vector is valid but its contents are unspecified; clearing it
                    // makes sure no input is carried into the next frame.
                    pending.clear();
                    r.frames.push_back(std::move(f));
                } else if (w == "end") {
                    need(t, 2, "end FRAMES");
                    endFrames = integer<std::size_t>(t[1], "the frame count", 0,
                                                     std::numeric_limits<std::size_t>::max());
                    if (endFrames != r.frames.size()) {
                        throw LineError{"the end line counts " + t[1] + " frames but the file holds " +
                                        std::to_string(r.frames.size())};
                    }
                    // Created here so that the outcome branches below can use r.outcome without
                    // testing it.
                    r.outcome = ReplayOutcome{};
                    section = Section::Outcome;
                } else {
                    throw LineError{"'" + w + "' is not a line of the frames"};
                }
                continue;
            }
            // Outcome
            if (w == "outcome" && t.size() >= 2 && t[1] == "world") {
                need(t, 4, "outcome world OBJECTS HASH");
                r.outcome->objects = integer<std::uint64_t>(t[2], "the object count", 0,
                                                            std::numeric_limits<std::uint64_t>::max());
                r.outcome->worldHash = hexValue(t[3], "the world's digest");
            } else if (w == "outcome" && t.size() >= 2 && t[1] == "log") {
                need(t, 4, "outcome log LINES HASH");
                r.outcome->logLines = integer<std::uint64_t>(t[2], "the line count", 0,
                                                             std::numeric_limits<std::uint64_t>::max());
                r.outcome->logHash = hexValue(t[3], "the log hash");
            } else if (w == "outcome" && t.size() >= 2 && t[1] == "saved") {
                r.outcome->saved.push_back(parseSaved(t, 2));
            } else {
                throw LineError{"'" + std::string(line.substr(0, 40)) + "' is not a line of the outcome"};
            }
        } catch (const LineError& e) {
            error = "line " + std::to_string(lineNo) + ": " + e.message;
            return std::nullopt;
        }
    }
    // Has to come before the section tests, because an empty text also leaves the section at
    // Header and would get the message about a missing "begin".
    if (lineNo == 0) {
        error = "the file is empty";
        return std::nullopt;
    }
    if (section == Section::Header) {
        error = "the file ends inside its header (no 'begin' line): it is cut short";
        return std::nullopt;
    }
    // Once there is an "end" line, the checksum is compulsory.
    if (section == Section::Outcome) {
        error = "the file has no checksum line: it is cut short";
        return std::nullopt;
    }
    // Reached after a verified checksum, or with the section still at Frames: a recording that
    // stopped without an "end" line is valid and has no outcome.
    return r;
}

std::optional<Replay> readReplayFile(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // Some platforms open a folder as a stream and fail only on reading, so it is caught by name
    // first. With ec the test doesn't throw; a path that doesn't exist gives false and fails at
    // the open below.
    if (std::filesystem::is_directory(file, ec)) {
        error = file.string() + ": is a folder, not a replay file";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": can't be read";
        return std::nullopt;
    }
    constexpr std::size_t kLimit = 1u << 30;
    std::string text;
    char buf[1 << 16];
    // The last block is usually short, which makes read fail although bytes arrived, so gcount is
    // tested as well. A file of 70000 bytes comes as 65536 and then 4464, and the next read, with
    // 0 bytes, ends the loop.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<std::size_t>(in.gcount()));
        // Tested after each block, so an oversized file is given up at most one 64 KiB block past
        // the limit and not read to its end.
        if (text.size() > kLimit) {
            error = file.string() + ": is larger than a recording can be (1 GiB)";
            return std::nullopt;
        }
    }
    std::string why;
    auto replay = parseReplay(text, why);
    if (!replay) {
        error = file.string() + ": " + why;
    }
    return replay;
}

} // namespace app

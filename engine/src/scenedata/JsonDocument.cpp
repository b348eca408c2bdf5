#include "JsonDocument.h"

#include "ContentFolder.h"
#include "JsonScanner.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

namespace rl::scenedata {

// The file's text and the blocks its lists, objects and escaped strings are kept in. It never moves
// (the document holds it by pointer), so what points into the text stays good.
struct JsonDocument::Storage {
    std::string text;
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    std::byte* next = nullptr;
    std::size_t left = 0;
    std::size_t blockSize = 64 * 1024;
    JsonValue root;

    void* allocate(std::size_t bytes) {
        bytes = (bytes + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
        if (bytes > left) {
            const std::size_t size = std::max(bytes, blockSize);
            blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
            next = blocks.back().get();
            left = size;
            blockSize = std::min<std::size_t>(blockSize * 2, 4 * 1024 * 1024);
        }
        void* p = next;
        next += bytes;
        left -= bytes;
        return p;
    }

    template <class T> T* copy(const T* from, std::size_t count) {
        if (count == 0) {
            return nullptr;
        }
        T* to = static_cast<T*>(allocate(count * sizeof(T)));
        std::uninitialized_copy(from, from + count, to);
        return to;
    }
};

namespace {

// A number with a point or an exponent the short way, when that is exact: a decimal of at most 19
// digits m (at most 2^53, so an exact double) times 10^k with |k| <= 22 (an exact double too) is one
// correctly rounded multiplication or division, the double from_chars gives (Clinger's fast path).
// False, and the caller asks from_chars, for any other.
bool quickDouble(const char* p, const char* end, double& out) {
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = p != end && *p == '-';
    if (negative) {
        ++p;
    }
    std::uint64_t m = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    for (; p != end && ((*p >= '0' && *p <= '9') || (*p == '.' && !point)); ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        if (++digits > 19) {
            return false;
        }
        m = m * 10 + static_cast<std::uint64_t>(*p - '0');
        fraction += point ? 1 : 0;
    }
    int exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool down = p != end && *p == '-';
        if (p != end && (*p == '+' || *p == '-')) {
            ++p;
        }
        for (; p != end && *p >= '0' && *p <= '9'; ++p) {
            if (exponent > 1000) {
                return false;
            }
            exponent = exponent * 10 + (*p - '0');
        }
        exponent = down ? -exponent : exponent;
    }
    const int k = exponent - fraction;
    if (p != end || m > (std::uint64_t{1} << 53) || k < -22 || k > 22) {
        return false;
    }
    const double whole = static_cast<double>(m);
    const double v = k < 0 ? whole / kTens[-k] : whole * kTens[k];
    out = negative ? -v : v;
    return true;
}

// Keys differ mostly in their length or their first letter: those are looked at before the rest.
bool sameKey(const JsonMember& m, const char* key, std::uint32_t size) {
    return m.keySize == size &&
           (size == 0 || (m.keyText[0] == key[0] && std::memcmp(m.keyText, key, size) == 0));
}

} // namespace

// Fills values: the quick reader of text, and the copy of a library document.
class JsonBuilder : JsonScanner {
public:
    JsonBuilder(JsonDocument::Storage& storage, int maxDepth) : storage_(storage), maxDepth_(maxDepth) {
        // Room for every depth at once, so that a buffer of one depth stays where it is while a deeper
        // one is added.
        const auto depths = static_cast<std::size_t>(std::max(maxDepth, 0));
        members_.reserve(depths);
        items_.reserve(depths);
    }

    // The text of the storage, read as the quick reader of the library's documents reads it
    // (quickParseJson): the same grammar, the same values, the same refusals.
    bool document() {
        const std::string& text = storage_.text;
        if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
            return false;
        }
        p_ = text.data();
        end_ = text.data() + text.size();
        space();
        if (!value(storage_.root)) {
            return false;
        }
        space();
        return p_ == end_;
    }

    void copy(const nlohmann::ordered_json& from, JsonValue& out) {
        using json = nlohmann::ordered_json;
        switch (from.type()) {
        case json::value_t::null:
        case json::value_t::discarded:
            out.type_ = JsonValue::Type::Null;
            return;
        case json::value_t::boolean:
            out.type_ = JsonValue::Type::Boolean;
            out.boolean_ = from.get<bool>();
            return;
        case json::value_t::number_integer:
            out.type_ = JsonValue::Type::Integer;
            out.integer_ = from.get<std::int64_t>();
            return;
        case json::value_t::number_unsigned:
            out.type_ = JsonValue::Type::Unsigned;
            out.unsigned_ = from.get<std::uint64_t>();
            return;
        case json::value_t::number_float:
            out.type_ = JsonValue::Type::Float;
            out.float_ = from.get<double>();
            return;
        case json::value_t::string: {
            const auto& s = *from.get_ptr<const json::string_t*>();
            out.type_ = JsonValue::Type::String;
            out.count_ = counted(s.size());
            out.text_ = storage_.copy(s.data(), s.size());
            return;
        }
        case json::value_t::array: {
            std::vector<JsonValue> items(from.size());
            for (std::size_t i = 0; i < from.size(); ++i) {
                copy(from[i], items[i]);
            }
            out.type_ = JsonValue::Type::Array;
            out.count_ = counted(items.size());
            out.items_ = storage_.copy(items.data(), items.size());
            return;
        }
        case json::value_t::object: {
            std::vector<JsonMember> members;
            members.reserve(from.size());
            for (const auto& member : from.items()) {
                JsonMember& m = members.emplace_back();
                m.keySize = counted(member.key().size());
                m.keyText = storage_.copy(member.key().data(), member.key().size());
                copy(member.value(), m.val);
            }
            out.type_ = JsonValue::Type::Object;
            out.count_ = counted(members.size());
            out.members_ = storage_.copy(members.data(), members.size());
            return;
        }
        case json::value_t::binary:
            break;
        }
        throw std::runtime_error("a JSON value of a kind scene files don't hold");
    }

private:
    static std::uint32_t counted(std::size_t n) {
        if (n > std::numeric_limits<std::uint32_t>::max()) {
            throw std::length_error("a JSON value too large to read");
        }
        return static_cast<std::uint32_t>(n);
    }

    bool value(JsonValue& out) {
        if (p_ == end_) {
            return false;
        }
        switch (*p_) {
        case '{':
            return object(out);
        case '[':
            return array(out);
        case '"':
            out.type_ = JsonValue::Type::String;
            return string(out.text_, out.count_);
        case 't':
            out.type_ = JsonValue::Type::Boolean;
            out.boolean_ = true;
            return literal("true");
        case 'f':
            out.type_ = JsonValue::Type::Boolean;
            out.boolean_ = false;
            return literal("false");
        case 'n':
            out.type_ = JsonValue::Type::Null;
            return literal("null");
        default:
            return number(out);
        }
    }

    // An object's members and a list's items are gathered in a buffer of their depth, kept for the
    // whole document, and copied into a block once counted.
    bool object(JsonValue& out) {
        ++p_; // {
        if (++depth_ > maxDepth_) {
            return false; // too deep: the caller words it
        }
        out.type_ = JsonValue::Type::Object;
        out.count_ = 0;
        out.members_ = nullptr;
        space();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            --depth_;
            return true;
        }
        if (members_.size() < static_cast<std::size_t>(depth_)) {
            members_.resize(static_cast<std::size_t>(depth_));
        }
        std::vector<JsonMember>& gathered = members_[static_cast<std::size_t>(depth_ - 1)];
        gathered.clear();
        for (;;) {
            if (p_ == end_ || *p_ != '"') {
                return false;
            }
            const char* key = nullptr;
            std::uint32_t keySize = 0;
            if (!string(key, keySize)) {
                return false;
            }
            space();
            if (p_ == end_ || *p_ != ':') {
                return false;
            }
            ++p_;
            space();
            // As the library does: a key given twice keeps its first place and takes its last value.
            JsonValue* slot = nullptr;
            for (JsonMember& member : gathered) {
                if (sameKey(member, key, keySize)) {
                    slot = &member.val;
                    break;
                }
            }
            if (!slot) {
                JsonMember& member = gathered.emplace_back();
                member.keyText = key;
                member.keySize = keySize;
                slot = &member.val;
            }
            if (!value(*slot)) {
                return false;
            }
            if (const After after = afterItem('}'); after != After::Next) {
                if (after == After::Bad) {
                    return false;
                }
                out.count_ = static_cast<std::uint32_t>(gathered.size());
                out.members_ = storage_.copy(gathered.data(), gathered.size());
                gathered.clear();
                --depth_;
                return true;
            }
        }
    }

    enum class After { Next, Closed, Bad };
    After afterItem(char close) {
        space();
        if (p_ == end_) {
            return After::Bad;
        }
        if (*p_ == ',') {
            ++p_;
            space();
            return After::Next;
        }
        if (*p_ == close) {
            ++p_;
            return After::Closed;
        }
        return After::Bad;
    }

    bool array(JsonValue& out) {
        ++p_; // [
        if (++depth_ > maxDepth_) {
            return false;
        }
        out.type_ = JsonValue::Type::Array;
        out.count_ = 0;
        out.items_ = nullptr;
        space();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            --depth_;
            return true;
        }
        if (items_.size() < static_cast<std::size_t>(depth_)) {
            items_.resize(static_cast<std::size_t>(depth_));
        }
        std::vector<JsonValue>& gathered = items_[static_cast<std::size_t>(depth_ - 1)];
        gathered.clear();
        for (;;) {
            if (!value(gathered.emplace_back())) {
                return false;
            }
            if (const After after = afterItem(']'); after != After::Next) {
                if (after == After::Bad) {
                    return false;
                }
                out.count_ = static_cast<std::uint32_t>(gathered.size());
                out.items_ = storage_.copy(gathered.data(), gathered.size());
                gathered.clear();
                --depth_;
                return true;
            }
        }
    }

    // The bytes after a lead byte of a UTF-8 sequence, checked as the library checks them.
    // A string without escapes is the text between its quotes, where it stays; one with escapes is
    // written out into a block.
    bool string(const char*& data, std::uint32_t& size) {
        ++p_; // "
        const char* start = p_;
        bool escaped = false;
        for (;;) {
            const char* run = p_;
            while (p_ != end_ && kJsonBytes.plain[static_cast<unsigned char>(*p_)]) {
                ++p_;
            }
            if (escaped) {
                scratch_.append(run, static_cast<std::size_t>(p_ - run));
            }
            if (p_ == end_) {
                return false;
            }
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                if (escaped) {
                    data = storage_.copy(scratch_.data(), scratch_.size());
                    size = static_cast<std::uint32_t>(scratch_.size());
                } else {
                    data = start;
                    size = static_cast<std::uint32_t>(p_ - start);
                }
                ++p_;
                return true;
            }
            if (c < 0x20) {
                return false; // a control character: the library tells it
            }
            if (c >= 0x80) {
                const char* lead = p_;
                if (!utf8(c)) {
                    return false;
                }
                if (escaped) {
                    scratch_.append(lead, static_cast<std::size_t>(p_ - lead));
                }
                continue;
            }
            // A backslash: the simple escapes here, \u to the library.
            if (end_ - p_ < 2) {
                return false;
            }
            const char plain = simpleEscape(p_[1]);
            if (plain == 0) {
                return false;
            }
            if (!escaped) {
                escaped = true;
                scratch_.assign(start, static_cast<std::size_t>(p_ - start));
            }
            scratch_.push_back(plain);
            p_ += 2;
        }
    }

    // JSON's number: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?. Whole numbers become signed
    // (with a minus) or unsigned integers, the rest doubles, as the library makes them.
    bool number(JsonValue& out) {
        const char* start = p_;
        bool whole = true;
        if (!numberText(whole)) {
            return false;
        }
        if (whole && *start == '-') {
            std::int64_t v = 0;
            const auto r = std::from_chars(start, p_, v);
            if (r.ec != std::errc() || r.ptr != p_) {
                return false; // beyond 64 bits: the library makes a double of it
            }
            out.type_ = JsonValue::Type::Integer;
            out.integer_ = v;
            return true;
        }
        if (whole) {
            std::uint64_t v = 0;
            const auto r = std::from_chars(start, p_, v);
            if (r.ec != std::errc() || r.ptr != p_) {
                return false;
            }
            out.type_ = JsonValue::Type::Unsigned;
            out.unsigned_ = v;
            return true;
        }
        double v = 0;
        if (!quickDouble(start, p_, v)) {
            const auto r = std::from_chars(start, p_, v);
            if (r.ec != std::errc() || r.ptr != p_) {
                return false; // out of a double's range: left to the library
            }
        }
        out.type_ = JsonValue::Type::Float;
        out.float_ = v;
        return true;
    }

    JsonDocument::Storage& storage_;
    int depth_ = 0;
    int maxDepth_;
    std::vector<std::vector<JsonMember>> members_; // by depth
    std::vector<std::vector<JsonValue>> items_;    // by depth
    std::string scratch_;                          // an escaped string being written out
};

std::size_t JsonValue::size() const {
    switch (type_) {
    case Type::Null:
        return 0;
    case Type::Array:
    case Type::Object:
        return count_;
    default:
        return 1;
    }
}

const JsonValue* JsonValue::find(std::string_view key) const {
    if (type_ != Type::Object) {
        return nullptr;
    }
    for (std::uint32_t i = 0; i < count_; ++i) {
        const JsonMember& m = members_[i];
        if (sameKey(m, key.data(), static_cast<std::uint32_t>(key.size()))) {
            return &m.val;
        }
    }
    return nullptr;
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
    static const JsonValue kNone;
    const JsonValue* v = find(key);
    return v ? *v : kNone;
}

JsonValue::Members JsonValue::items() const {
    if (type_ != Type::Object) {
        return {nullptr, nullptr};
    }
    return {members_, members_ + count_};
}

nlohmann::ordered_json JsonValue::toLibrary() const {
    using json = nlohmann::ordered_json;
    switch (type_) {
    case Type::Null:
        return nullptr;
    case Type::Boolean:
        return boolean_;
    case Type::Integer:
        return json(static_cast<json::number_integer_t>(integer_));
    case Type::Unsigned:
        return json(static_cast<json::number_unsigned_t>(unsigned_));
    case Type::Float:
        return json(static_cast<json::number_float_t>(float_));
    case Type::String:
        return json(std::string(str()));
    case Type::Array: {
        json out = json::array();
        for (const JsonValue& item : *this) {
            out.push_back(item.toLibrary());
        }
        return out;
    }
    case Type::Object: {
        json out = json::object();
        for (const JsonMember& m : items()) {
            out[std::string(m.key())] = m.value().toLibrary();
        }
        return out;
    }
    }
    return nullptr;
}

JsonDocument::JsonDocument() : storage_(std::make_unique<Storage>()) {}
JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

const JsonValue& JsonDocument::root() const {
    static const JsonValue kNull;
    return storage_ ? storage_->root : kNull;
}

bool JsonDocument::parseQuick(std::string text, JsonDocument& out, int maxDepth) {
    auto storage = std::make_unique<Storage>();
    storage->text = std::move(text);
    storage->blockSize = std::max<std::size_t>(storage->blockSize, storage->text.size());
    if (!JsonBuilder(*storage, maxDepth).document()) {
        return false;
    }
    out.storage_ = std::move(storage);
    return true;
}

JsonDocument JsonDocument::fromLibrary(const nlohmann::ordered_json& doc) {
    JsonDocument out;
    JsonBuilder(*out.storage_, 0).copy(doc, out.storage_->root);
    return out;
}

bool JsonDocument::parse(std::string text, JsonDocument& out, std::string& error) {
    // Good files, nearly all of them, are read by the quick reader; whatever it doesn't take goes the
    // way of the library's documents, which reads it or words what is wrong.
    auto storage = std::make_unique<Storage>();
    storage->text = std::move(text);
    storage->blockSize = std::max<std::size_t>(storage->blockSize, storage->text.size());
    if (JsonBuilder(*storage, kMaxJsonDepth).document()) {
        out.storage_ = std::move(storage);
        return true;
    }
    nlohmann::ordered_json doc;
    if (!parseJson(storage->text, doc, error)) {
        return false;
    }
    out = fromLibrary(doc);
    return true;
}

std::string describeJsonType(const JsonValue& value) {
    switch (value.type()) {
    case JsonValue::Type::Null:
        return "null";
    case JsonValue::Type::Boolean:
        return "true or false";
    case JsonValue::Type::String:
        return "a string";
    case JsonValue::Type::Integer:
    case JsonValue::Type::Unsigned:
        return "a whole number";
    case JsonValue::Type::Float:
        return "a number";
    case JsonValue::Type::Array:
        return "a list of " + std::to_string(value.size());
    case JsonValue::Type::Object:
        return "an object";
    }
    return "a value of another kind";
}

} // namespace rl::scenedata

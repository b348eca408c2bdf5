#pragma once

// A scene file as read, for the walk that makes the scene tree of it: the same values nlohmann-json's
// ordered document would hold (kinds, numbers to the bit, keys in their order, a repeated key in its
// first place with its last value), kept in a few blocks owned by the document instead of a heap
// allocation for every value, key and string, with strings pointing into the file's own text where
// they hold no escape. A city file is a quarter of a million values: made and freed one by one they
// were most of a level start. The walk asks of a value what it asks of the library's (the same names),
// so it reads the same either way.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace rl::scenedata {

struct JsonMember;

class JsonValue {
public:
    enum class Type : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    JsonValue() = default;

    Type type() const { return type_; }
    bool is_null() const { return type_ == Type::Null; }
    bool is_boolean() const { return type_ == Type::Boolean; }
    bool is_number() const {
        return type_ == Type::Integer || type_ == Type::Unsigned || type_ == Type::Float;
    }
    bool is_number_integer() const { return type_ == Type::Integer || type_ == Type::Unsigned; }
    bool is_number_unsigned() const { return type_ == Type::Unsigned; }
    bool is_number_float() const { return type_ == Type::Float; }
    bool is_string() const { return type_ == Type::String; }
    bool is_array() const { return type_ == Type::Array; }
    bool is_object() const { return type_ == Type::Object; }

    // As the library counts: the items of a list, the members of an object, none for null, one otherwise.
    std::size_t size() const;

    // A list's item; the index must be in the list.
    const JsonValue& operator[](std::size_t i) const { return items_[i]; }
    // An object's member (look first with contains or find): null when there is none.
    const JsonValue& operator[](std::string_view key) const;
    // An object's member, or null when it has none of that name or is no object.
    const JsonValue* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // A list's items.
    const JsonValue* begin() const { return is_array() ? items_ : nullptr; }
    const JsonValue* end() const { return is_array() ? items_ + count_ : nullptr; }

    // An object's members in their order (none for anything else).
    struct Members {
        const JsonMember* first;
        const JsonMember* last;
        const JsonMember* begin() const { return first; }
        const JsonMember* end() const { return last; }
    };
    Members items() const;

    // A string's text.
    std::string_view str() const { return {text_, count_}; }

    // The value as the library's get<T>() gives it; anything the library would refuse is refused by
    // the library itself, with its own exception.
    template <class T> T get() const {
        if constexpr (std::is_same_v<T, std::string>) {
            if (is_string()) {
                return std::string(str());
            }
        } else if constexpr (std::is_same_v<T, bool>) {
            if (is_boolean()) {
                return boolean_;
            }
        } else if constexpr (std::is_arithmetic_v<T>) {
            switch (type_) {
            case Type::Integer:
                return static_cast<T>(integer_);
            case Type::Unsigned:
                return static_cast<T>(unsigned_);
            case Type::Float:
                return static_cast<T>(float_);
            default:
                break;
            }
        }
        return toLibrary().template get<T>();
    }

    // The library's document of this value, the same value for value.
    nlohmann::ordered_json toLibrary() const;
    std::string dump() const { return toLibrary().dump(); }

private:
    friend class JsonBuilder;

    Type type_ = Type::Null;
    std::uint32_t count_ = 0; // items, members or the string's bytes
    union {
        bool boolean_;
        std::int64_t integer_;
        std::uint64_t unsigned_ = 0;
        double float_;
        const char* text_;
        const JsonValue* items_;
        const JsonMember* members_;
    };
};

struct JsonMember {
    const char* keyText = nullptr;
    std::uint32_t keySize = 0;
    JsonValue val;

    std::string_view key() const { return {keyText, keySize}; }
    const JsonValue& value() const { return val; }

    // `const auto& [key, value] : v.items()`, as with the library.
    template <std::size_t I> decltype(auto) get() const {
        if constexpr (I == 0) {
            return key();
        } else {
            return (val);
        }
    }
};

// One file's values, and the text and blocks they live in.
class JsonDocument {
public:
    JsonDocument();
    ~JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;

    const JsonValue& root() const;

    // Reads a file's text (kept by the document, whose strings point into it). False, with the error
    // worded as parseJson words it, for what is not JSON or nested deeper than allowed; what the quick
    // reader doesn't take but the library does (\u escapes, numbers beyond 64 bits, a byte order mark)
    // is read by the library and copied in.
    static bool parse(std::string text, JsonDocument& out, std::string& error);
    // The quick reader alone: false for anything it leaves to the library (see quickParseJson).
    static bool parseQuick(std::string text, JsonDocument& out, int maxDepth);
    // The library's document, copied in.
    static JsonDocument fromLibrary(const nlohmann::ordered_json& doc);

    struct Storage;

private:
    std::unique_ptr<Storage> storage_;
};

// "a string", "a number", ... as describeJsonType says of the library's value.
std::string describeJsonType(const JsonValue& value);

} // namespace rl::scenedata

template <> struct std::tuple_size<rl::scenedata::JsonMember> : std::integral_constant<std::size_t, 2> {};
template <> struct std::tuple_element<0, rl::scenedata::JsonMember> { using type = std::string_view; };
template <> struct std::tuple_element<1, rl::scenedata::JsonMember> {
    using type = const rl::scenedata::JsonValue&;
};

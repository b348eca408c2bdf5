/*
 * Converts reflected fields to and from text and compares them with text. accessOf reduces a
 * component's field or a static one to a FieldAccess, and fieldToText, fieldFromText and
 * fieldEquals switch on its kind and cast its address to match, so the two must agree. The parsers
 * take the whole text or nothing, and return an empty optional for text they can't read.
 */
#include "rl/FieldText.h"

#include "rl/GameObject.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace rl {

namespace {

// Seven significant digits show 0.1f as 0.1 without its binary tail, but a longer value loses
// digits on the way: 12345678 becomes 1.234568e+07.
std::string formatFloat(float v) {
    std::ostringstream out;
    out.precision(7);
    out << v;
    return out.str();
}

std::optional<long long> parseInt(std::string_view text) {
    long long v = 0;
    const auto* end = text.data() + text.size();
    // from_chars skips no spaces and takes no plus sign, so " 5" and "+5" are refused. "12x" stops
    // short of the end, and a number too large for long long sets ec.
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || text.empty()) {
        return std::nullopt;
    }
    return v;
}

std::optional<float> parseFloat(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // strtof needs a terminating null, which a view into a longer text doesn't have.
    const std::string s(text);
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    // The end check refuses "1.5m", and isfinite refuses "inf", "nan" and an overflow such as
    // "1e99". strtof skips leading spaces but not trailing ones.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

std::optional<bool> parseBool(std::string_view text) {
    if (text == "true" || text == "1") {
        return true;
    }
    if (text == "false" || text == "0") {
        return false;
    }
    return std::nullopt;
}

// Names are tried before numbers. A number is taken as it stands, so what enumName writes for a
// value without a name, such as "7", reads back as 7.
std::optional<int> parseEnum(const FieldAccess& f, std::string_view text) {
    if (f.enumMembers) {
        for (const auto& [name, value] : *f.enumMembers) {
            if (name == text) {
                return value;
            }
        }
    }
    if (const auto n = parseInt(text)) {
        return static_cast<int>(*n);
    }
    return std::nullopt;
}

std::string enumName(const FieldAccess& f, int v) {
    if (f.enumMembers) {
        for (const auto& [name, value] : *f.enumMembers) {
            if (value == v) {
                return name;
            }
        }
    }
    return std::to_string(v);
}

// "A,B,2": members by name or number, separated by commas, spaces around each allowed; "" is no values.
std::optional<std::vector<int>> parseEnumList(const FieldAccess& f, std::string_view text) {
    std::vector<int> out;
    const auto trimmed = [](std::string_view t) {
        while (!t.empty() && t.front() == ' ') {
            t.remove_prefix(1);
        }
        while (!t.empty() && t.back() == ' ') {
            t.remove_suffix(1);
        }
        return t;
    };
    // Handled before the loop, which would otherwise look for a member called "".
    if (trimmed(text).empty()) {
        return out;
    }
    for (;;) {
        const auto comma = text.find(',');
        // Without a comma, find gives npos and substr takes all that is left. After "A," one more
        // pass runs on the empty rest, which is looked up like any other entry.
        const auto v = parseEnum(f, trimmed(text.substr(0, comma)));
        if (!v) {
            return std::nullopt;
        }
        out.push_back(*v);
        if (comma == std::string_view::npos) {
            return out;
        }
        text.remove_prefix(comma + 1);
    }
}

std::optional<Vec2> parseVec2(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const auto x = parseFloat(text.substr(0, comma));
    // Everything after the first comma goes to y, so "1,2,3" is refused because "2,3" is no
    // number. A space after the comma passes; one before it doesn't.
    const auto y = parseFloat(text.substr(comma + 1));
    if (!x || !y) {
        return std::nullopt;
    }
    return Vec2{*x, *y};
}

std::optional<Vec3> parseVec3(std::string_view text) {
    Vec3 v;
    float* parts[3] = {&v.x, &v.y, &v.z};
    for (int i = 0; i < 3; ++i) {
        const auto comma = text.find(',');
        // The last part takes all the remaining text, so a fourth number makes it fail: in
        // "1,2,3,4" the z part is "3,4".
        const std::string_view part = i < 2 ? text.substr(0, comma) : text;
        if (i < 2 && comma == std::string_view::npos) {
            return std::nullopt;
        }
        const auto f = parseFloat(part);
        if (!f) {
            return std::nullopt;
        }
        *parts[i] = *f;
        if (i < 2) {
            text = text.substr(comma + 1);
        }
    }
    return v;
}

// The tolerance is absolute up to 1 and relative above it: 0.0001 when b is 0.5, 0.1 when b is
// 1000. b sets the scale, and the callers pass the expected value there.
bool near(float a, float b) {
    return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b));
}

} // namespace

// The result holds pointers into the FieldInfo and to the component's data, so it must not outlive
// either.
FieldAccess accessOf(const FieldInfo& field, Component& component) {
    return {field.kind,     field.address(component), &field.enumMembers, &field.setEnum,
            &field.getEnum, &field.setEnumList,       &field.getEnumList};
}

FieldAccess accessOf(const StaticFieldInfo& field) {
    // Process-wide fields hold no lists of enumeration values.
    return {field.kind, field.address, &field.enumMembers, &field.setEnum, &field.getEnum, nullptr, nullptr};
}

// Empty for a kind with no text form, and for an enum list without a getter, as a static field's
// access is.
std::optional<std::string> fieldToText(const FieldAccess& f) {
    switch (f.kind) {
    case FieldKind::Bool:
        return *static_cast<const bool*>(f.address) ? "true" : "false";
    case FieldKind::Int:
        return std::to_string(*static_cast<const int*>(f.address));
    case FieldKind::Float:
        return formatFloat(*static_cast<const float*>(f.address));
    case FieldKind::String:
        return *static_cast<const std::string*>(f.address);
    case FieldKind::Vec3: {
        const Vec3& v = *static_cast<const Vec3*>(f.address);
        return formatFloat(v.x) + "," + formatFloat(v.y) + "," + formatFloat(v.z);
    }
    case FieldKind::Vec2: {
        const Vec2& v = *static_cast<const Vec2*>(f.address);
        return formatFloat(v.x) + "," + formatFloat(v.y);
    }
    case FieldKind::Enum:
        return enumName(f, (*f.getEnum)(f.address));
    case FieldKind::EnumList: {
        if (!f.getEnumList) {
            return std::nullopt;
        }
        std::string out;
        for (int v : (*f.getEnumList)(f.address)) {
            if (!out.empty()) {
                out.push_back(',');
            }
            out.append(enumName(f, v));
        }
        return out;
    }
    case FieldKind::Object: {
        // A reference that yields no object is written as "none", which fieldEquals can then
        // match.
        const GameObject* o = static_cast<const Ref<GameObject>*>(f.address)->get();
        return o ? o->path() : std::string("none");
    }
    case FieldKind::IntList: {
        std::string out;
        for (int v : *static_cast<const std::vector<int>*>(f.address)) {
            if (!out.empty()) {
                out.push_back(',');
            }
            out.append(std::to_string(v));
        }
        return out;
    }
    default:
        return std::nullopt;
    }
}

// Each case parses the whole text before it assigns, so refused text leaves the field as it was.
// why is written only on failure.
bool fieldFromText(const FieldAccess& f, std::string_view text, std::string& why) {
    switch (f.kind) {
    case FieldKind::Bool:
        if (const auto b = parseBool(text)) {
            *static_cast<bool*>(f.address) = *b;
            return true;
        }
        why = "expected true or false";
        return false;
    case FieldKind::Int:
        // parseInt reads a long long, so the range is checked before narrowing: 2147483648 parses
        // but is refused here.
        if (const auto n = parseInt(text); n && *n >= INT32_MIN && *n <= INT32_MAX) {
            *static_cast<int*>(f.address) = static_cast<int>(*n);
            return true;
        }
        why = "expected a whole number";
        return false;
    case FieldKind::Float:
        if (const auto v = parseFloat(text)) {
            *static_cast<float*>(f.address) = *v;
            return true;
        }
        why = "expected a number";
        return false;
    case FieldKind::String:
        *static_cast<std::string*>(f.address) = std::string(text);
        return true;
    case FieldKind::Vec3:
        if (const auto v = parseVec3(text)) {
            *static_cast<Vec3*>(f.address) = *v;
            return true;
        }
        why = "expected x,y,z";
        return false;
    case FieldKind::Vec2:
        if (const auto v = parseVec2(text)) {
            *static_cast<Vec2*>(f.address) = *v;
            return true;
        }
        why = "expected x,y";
        return false;
    case FieldKind::Enum:
        if (const auto v = parseEnum(f, text)) {
            (*f.setEnum)(f.address, *v);
            return true;
        }
        why = "not a member of the enumeration";
        return false;
    case FieldKind::EnumList:
        // Blank text is a valid list here and hands the setter an empty vector.
        if (const auto v = parseEnumList(f, text); v && f.setEnumList) {
            (*f.setEnumList)(f.address, *v);
            return true;
        }
        why = "expected members of the enumeration separated by commas";
        return false;
    // Object references and int lists end here too: fieldToText can show them, but they aren't
    // read back.
    default:
        why = std::string("a ") + std::string(toString(f.kind)) + " can't be set from text";
        return false;
    }
}

// Text that doesn't parse as the field's kind equals nothing, and the check on v has to come first
// because the comparisons read through it.
bool fieldEquals(const FieldAccess& f, std::string_view text) {
    switch (f.kind) {
    case FieldKind::Float: {
        const auto v = parseFloat(text);
        return v && near(*static_cast<const float*>(f.address), *v);
    }
    case FieldKind::Vec3: {
        const auto v = parseVec3(text);
        const Vec3& a = *static_cast<const Vec3*>(f.address);
        return v && near(a.x, v->x) && near(a.y, v->y) && near(a.z, v->z);
    }
    case FieldKind::Vec2: {
        const auto v = parseVec2(text);
        const Vec2& a = *static_cast<const Vec2*>(f.address);
        return v && near(a.x, v->x) && near(a.y, v->y);
    }
    case FieldKind::Enum: {
        // Values are compared, not spelling, so a member's name and its number both match.
        const auto v = parseEnum(f, text);
        return v && *v == (*f.getEnum)(f.address);
    }
    case FieldKind::EnumList: {
        const auto v = parseEnumList(f, text);
        return v && f.getEnumList && *v == (*f.getEnumList)(f.address);
    }
    case FieldKind::Bool: {
        const auto b = parseBool(text);
        return b && *b == *static_cast<const bool*>(f.address);
    }
    // The other kinds must match the shown text exactly: an Int of 7 equals "7" but not "07". A
    // kind with no text form equals nothing.
    default: {
        const auto shown = fieldToText(f);
        return shown && *shown == text;
    }
    }
}

} // namespace rl

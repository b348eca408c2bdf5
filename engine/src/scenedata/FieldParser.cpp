/*
 * Turns one JSON value from scene data into a FieldValue, guided by the kind, minimum, enum
 * members and asset class in a FieldInfo. parseFieldValue builds a ValueReader for a single read,
 * which picks a reader by field kind and leaves the result in one of three places: plain values in
 * plain, object and component references in links, event calls in calls. References stay as paths
 * and class names: their spelling and class are checked here, but no object is looked up. Problems
 * go to the shared ErrorList with their place, and reading carries on where it can, so one pass
 * reports several mistakes.
 */
#include "FieldParser.h"

#include "rl/resources/Resources.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace rl::scenedata {

namespace {

using json = JsonValue;

// Holds references to its three arguments, so it must not outlive them. Links and calls are
// appended to what the value already has, so it should arrive with both empty.
class ValueReader {
public:
    ValueReader(const FieldInfo& field, FieldValue& value, ErrorList& errors)
        : field_(field), value_(value), errors_(errors) {}

    // Returns false when anything was refused, by which time at least one message has been added.
    // Enums are stored as plain int, just like whole numbers.
    bool read(const json& v) {
        switch (field_.kind) {
        case FieldKind::Bool:
            return one<bool>(v, &ValueReader::readBool);
        case FieldKind::Int:
            return one<int>(v, &ValueReader::readInt);
        case FieldKind::Float:
            return one<float>(v, &ValueReader::readFloat);
        case FieldKind::String:
            return one<std::string>(v, &ValueReader::readString);
        case FieldKind::Vec3:
            return one<Vec3>(v, &ValueReader::readVec3);
        case FieldKind::Vec2:
            return one<Vec2>(v, &ValueReader::readVec2);
        case FieldKind::Color:
            return one<Color>(v, &ValueReader::readColor);
        case FieldKind::Enum:
            return one<int>(v, &ValueReader::readEnum);
        case FieldKind::EnumList:
            return list<int>(v, &ValueReader::readEnum);
        case FieldKind::BoolList:
            return list<bool>(v, &ValueReader::readBool);
        case FieldKind::IntList:
            return list<int>(v, &ValueReader::readInt);
        case FieldKind::FloatList:
            return list<float>(v, &ValueReader::readFloat);
        case FieldKind::StringList:
            return list<std::string>(v, &ValueReader::readString);
        case FieldKind::Vec3List:
            return list<Vec3>(v, &ValueReader::readVec3);
        case FieldKind::Object:
            return readLink(v, "", false);
        case FieldKind::Component:
            return readLink(v, "", true);
        case FieldKind::ObjectList:
        case FieldKind::ComponentList:
            return readLinks(v, field_.kind == FieldKind::ComponentList);
        case FieldKind::Event:
        case FieldKind::FloatEvent:
            return readCalls(v);
        case FieldKind::Asset:
            // Null clears a single asset field and is stored as an empty string. Inside an asset
            // list null is refused, because readAsset takes strings only.
            if (v.is_null()) {
                value_.plain = std::string();
                return true;
            }
            return one<std::string>(v, &ValueReader::readAsset);
        case FieldKind::AssetList:
            return list<std::string>(v, &ValueReader::readAsset);
        default:
            break;
        }
        fail("", "fields of this kind can't be set from scene data");
        return false;
    }

private:
    // Stores the result only after the reader succeeds, so a refused value leaves plain as it was,
    // even if the reader had already written to its output.
    template <class T>
    bool one(const json& v, bool (ValueReader::*reader)(const json&, const std::string&, T&)) {
        T out{};
        if (!(this->*reader)(v, "", out)) {
            return false;
        }
        value_.plain = std::move(out);
        return true;
    }

    // Reads every item even after a failure, so that each bad one gets its message. Bad items are
    // left out and the good ones are still stored: for an int list, [1, "x", 3] stores 1 and 3 and
    // returns false.
    template <class T>
    bool list(const json& v, bool (ValueReader::*reader)(const json&, const std::string&, T&)) {
        if (!v.is_array()) {
            fail("", "expected a list, got " + describeJsonType(v));
            return false;
        }
        std::vector<T> out;
        bool ok = true;
        for (std::size_t i = 0; i < v.size(); ++i) {
            T item{};
            if ((this->*reader)(v[i], index(i), item)) {
                out.push_back(std::move(item));
            } else {
                ok = false;
            }
        }
        value_.plain = std::move(out);
        return ok;
    }

    // The place of an item inside its list, such as "[2]", counted from 0.
    static std::string index(std::size_t i) {
        std::string s = "[";
        s += std::to_string(i);
        s += ']';
        return s;
    }

    // The message starts with the caller's text in where, followed by the item's index if there is
    // one: where "size" and at "[2]" give "size[2]: ...".
    void fail(const std::string& at, const std::string& message) {
        errors_.add(std::string(value_.where) + at + ": " + message);
    }

    bool readBool(const json& v, const std::string& at, bool& out) {
        if (!v.is_boolean()) {
            fail(at, "expected true or false, got " + describeJsonType(v));
            return false;
        }
        out = v.get<bool>();
        return true;
    }

    bool readInt(const json& v, const std::string& at, int& out) {
        if (!v.is_number_integer()) {
            fail(at, "expected a whole number, got " + describeJsonType(v));
            return false;
        }
        // Unsigned values are compared as unsigned, since one beyond the signed 64-bit range would
        // not survive being read as int64. Others need both limits checked because they may be
        // negative.
        const bool fits =
            v.is_number_unsigned()
                ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                : v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                      v.get<std::int64_t>() <= std::numeric_limits<int>::max();
        if (!fits) {
            fail(at, v.dump() + " is too large for a whole-number field");
            return false;
        }
        out = static_cast<int>(v.get<std::int64_t>());
        return atLeastMinimum(v, at, out);
    }

    // The minimum itself is allowed, and a field without one accepts any value. The stream prints
    // the limit briefly, as 0.5, where std::to_string would give 0.500000.
    bool atLeastMinimum(const json& v, const std::string& at, double value) {
        if (field_.minimum && value < *field_.minimum) {
            std::ostringstream least;
            least << *field_.minimum;
            fail(at, v.dump() + " is below the least value of " + least.str());
            return false;
        }
        return true;
    }

    bool readFloat(const json& v, const std::string& at, float& out) {
        if (!v.is_number()) {
            fail(at, "expected a number, got " + describeJsonType(v));
            return false;
        }
        const double d = v.get<double>();
        // Must come before the cast, as converting a double outside float's range is undefined
        // behaviour.
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
            fail(at, v.dump() + " is too large for a number field");
            return false;
        }
        out = static_cast<float>(d);
        // Compares the number as written, not the rounded float, so rounding can't carry a value
        // across the limit.
        return atLeastMinimum(v, at, d);
    }

    bool readString(const json& v, const std::string& at, std::string& out) {
        if (!v.is_string()) {
            fail(at, "expected a string, got " + describeJsonType(v));
            return false;
        }
        out = v.get<std::string>();
        return true;
    }

    bool readAsset(const json& v, const std::string& at, std::string& out) {
        if (!v.is_string()) {
            fail(at,
                 "expected the resource path of " +
                     (field_.assetClass.empty() ? std::string("an asset") : withArticle(field_.assetClass)) +
                     ", got " + describeJsonType(v));
            return false;
        }
        // Applies the same rules as the resource table and stores the normalised form, so "./a//b"
        // becomes "a/b". Whether such an asset exists isn't checked.
        std::string why;
        const auto plain = Resources::normalise(v.get<std::string>(), &why);
        if (!plain) {
            fail(at, "resource path '" + v.get<std::string>() + "' is refused: " + why);
            return false;
        }
        out = *plain;
        return true;
    }

    // Adds no message of its own; the caller words the error for its type. The output needs room
    // for maxCount floats. Entries beyond the list's length keep the caller's defaults, and a
    // failure may leave earlier ones already overwritten.
    bool readNumbers(const json& v, std::size_t minCount, std::size_t maxCount, float* out) {
        if (!v.is_array() || v.size() < minCount || v.size() > maxCount) {
            return false;
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) {
                return false;
            }
            const double d = v[i].get<double>();
            if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
                return false;
            }
            out[i] = static_cast<float>(d);
        }
        return true;
    }

    bool readVec2(const json& v, const std::string& at, Vec2& out) {
        float xy[2] = {0, 0};
        if (!readNumbers(v, 2, 2, xy)) {
            fail(at, "expected [x, y], got " + describeJsonType(v));
            return false;
        }
        out = {xy[0], xy[1]};
        return true;
    }

    bool readVec3(const json& v, const std::string& at, Vec3& out) {
        float xyz[3] = {0, 0, 0};
        if (!readNumbers(v, 3, 3, xyz)) {
            fail(at, "expected [x, y, z], got " + describeJsonType(v));
            return false;
        }
        out = {xyz[0], xyz[1], xyz[2]};
        return true;
    }

    // Gives 0 to 15, or -1 for a character that isn't a hex digit; both letter cases are accepted.
    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    // Takes "#rrggbb" or "#rrggbbaa" and writes the output only on success. "#ff8000" gives 255,
    // 128 and 0, each divided by 255: 1, about 0.502 and 0, with alpha left at 1.
    static bool readHexColor(const std::string& s, Color& out) {
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') {
            return false;
        }
        float channels[4] = {1, 1, 1, 1};
        // Pair i sits at characters 1 + 2i and 2 + 2i. With 7 characters the loop stops after i =
        // 2, with 9 after i = 3, so both indexes stay inside the string.
        for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            const int hi = hexDigit(s[1 + i * 2]);
            const int lo = hexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) {
                return false;
            }
            channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }

    bool readColor(const json& v, const std::string& at, Color& out) {
        // Alpha starts at 1, so a list of three numbers gives an opaque colour. A string bypasses
        // this array and fills the output directly.
        float rgba[4] = {1, 1, 1, 1};
        if (v.is_string() ? readHexColor(v.get<std::string>(), out) : readNumbers(v, 3, 4, rgba)) {
            if (!v.is_string()) {
                out = {rgba[0], rgba[1], rgba[2], rgba[3]};
            }
            return true;
        }
        fail(at, "expected [r, g, b], [r, g, b, a] or \"#rrggbb\", got " + describeJsonType(v));
        return false;
    }

    // Lists the choices for an error message, for example "Box (0), Cylinder (1)".
    std::string memberList() const {
        std::string names;
        for (const auto& [name, number] : field_.enumMembers) {
            names += (names.empty() ? "" : ", ") + name + " (" + std::to_string(number) + ")";
        }
        return names;
    }

    // Accepts a member's name, matched exactly including case, or its number. A fractional number
    // is refused.
    bool readEnum(const json& v, const std::string& at, int& out) {
        if (v.is_string()) {
            const std::string name = v.get<std::string>();
            for (const auto& [member, number] : field_.enumMembers) {
                if (member == name) {
                    out = number;
                    return true;
                }
            }
            fail(at, field_.enumMembers.empty()
                         ? "'" + name + "': this field's members have no names; give a number"
                         : "'" + name + "' is not one of " + memberList());
            return false;
        }
        if (v.is_number_integer()) {
            if (!readInt(v, at, out)) {
                return false;
            }
            // With no members to compare against, any number that readInt accepts will do.
            if (field_.enumMembers.empty()) {
                return true;
            }
            for (const auto& member : field_.enumMembers) {
                if (member.second == out) {
                    return true;
                }
            }
            fail(at, std::to_string(out) + " is not one of " + memberList());
            return false;
        }
        fail(at, "expected a member name or number, got " + describeJsonType(v));
        return false;
    }

    // An object reference: a path or null. A component reference: also "path:Class", or
    // {"object": path, "component": Class}.
    bool readLink(const json& v, const std::string& at, bool component) {
        Link link;
        // Null skips all the checks and adds an empty Link, which stands for no object. An empty
        // string is different: checkPathSyntax refuses it.
        if (!v.is_null()) {
            if (v.is_string()) {
                link.path = v.get<std::string>();
                if (component) {
                    // Splits at the last colon, so "/a:b:Light" gives path "/a:b" and class
                    // "Light". For a plain object reference the colon stays part of the path.
                    if (const auto colon = link.path.rfind(':'); colon != std::string::npos) {
                        link.className = link.path.substr(colon + 1);
                        link.path.resize(colon);
                    }
                }
            } else if (component && v.is_object()) {
                for (const auto& [key, item] : v.items()) {
                    if (key != "object" && key != "component") {
                        fail(at, "unknown key '" + std::string(key) + "' in a component reference");
                        return false;
                    }
                }
                if (!v.contains("object") || !v["object"].is_string()) {
                    fail(at, "a component reference needs \"object\": a path");
                    return false;
                }
                link.path = v["object"].get<std::string>();
                if (v.contains("component")) {
                    if (!v["component"].is_string()) {
                        fail(at, "\"component\" must be a class name");
                        return false;
                    }
                    link.className = v["component"].get<std::string>();
                }
            } else {
                fail(at,
                     std::string(component ? "expected a component reference" : "expected an object path") +
                         ", got " + describeJsonType(v));
                return false;
            }
            if (const std::string problem = checkPathSyntax(link.path); !problem.empty()) {
                fail(at, problem);
                return false;
            }
            // An empty class name means none was given, as in "./Door" or "./Door:", and passes. A
            // named class must already be in the registry when the data is read.
            if (component && !link.className.empty() && !ClassRegistry::instance().find(link.className)) {
                fail(at, "unknown class '" + link.className + "'");
                return false;
            }
        }
        value_.links.push_back(std::move(link));
        return true;
    }

    bool readLinks(const json& v, bool component) {
        if (!v.is_array()) {
            fail("", "expected a list, got " + describeJsonType(v));
            return false;
        }
        bool ok = true;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!readLink(v[i], index(i), component)) {
                // readLink adds nothing when it fails, so an empty link takes the slot and later
                // links keep the index they have in the written list.
                value_.links.emplace_back();
                ok = false;
            }
        }
        return ok;
    }

    // Null means no calls and is accepted. Calls that fail are left out, without a placeholder,
    // while the good ones are kept.
    bool readCalls(const json& v) {
        if (v.is_null()) {
            return true;
        }
        if (!v.is_array()) {
            fail("", "expected a list of calls, got " + describeJsonType(v));
            return false;
        }
        bool ok = true;
        for (std::size_t i = 0; i < v.size(); ++i) {
            // readCall stands before ok so that it still runs after an earlier failure; the other
            // way round, && would skip the remaining calls and their messages.
            ok = readCall(v[i], index(i)) && ok;
        }
        return ok;
    }

    static const char* wanted(std::string_view key) {
        return key == "target" ? "an object path" : key == "class" ? "a class name" : "an operation name";
    }

    bool readCall(const json& v, const std::string& at) {
        if (!v.is_object()) {
            fail(at, "expected a call {\"target\", \"class\", \"op\", \"arg\"}, got " + describeJsonType(v));
            return false;
        }
        Call call;
        bool ok = true;
        // An unknown key spoils the call but doesn't end the check, so missing keys are reported
        // as well. "comment" is allowed and otherwise ignored.
        for (const auto& [key, item] : v.items()) {
            if (key != "target" && key != "class" && key != "op" && key != "arg" && key != "comment") {
                fail(at, "unknown key '" + std::string(key) + "' in a call");
                ok = false;
            }
        }
        // An empty string counts as missing, so the three texts are non-empty once all of these
        // checks pass.
        auto text = [&](const char* key, std::string& out) {
            if (!v.contains(key) || !v[key].is_string() || v[key].get<std::string>().empty()) {
                fail(at, std::string("a call needs \"") + key + "\": " + wanted(key));
                return false;
            }
            out = v[key].get<std::string>();
            return true;
        };
        ok = text("target", call.target.path) && ok;
        ok = text("class", call.className) && ok;
        ok = text("op", call.operation) && ok;
        if (!ok) {
            return false;
        }
        if (const std::string problem = checkPathSyntax(call.target.path); !problem.empty()) {
            fail(at, problem);
            return false;
        }
        // GameObject is accepted by name, without asking the registry. The operation's name isn't
        // checked against the class here.
        if (call.className != "GameObject" && !ClassRegistry::instance().find(call.className)) {
            fail(at, "unknown class '" + call.className + "'");
            return false;
        }
        if (v.contains("arg")) {
            call.arg = v["arg"].toLibrary();
            // An explicit null argument counts the same as leaving "arg" out.
            call.argGiven = !call.arg.is_null();
        }
        value_.calls.push_back(std::move(call));
        return true;
    }

    const FieldInfo& field_;
    FieldValue& value_;
    ErrorList& errors_;
};

} // namespace

// Returns an empty string when the path is well formed, otherwise the message to show. Only the
// spelling is judged, not whether the object exists.
std::string checkPathSyntax(const std::string& path) {
    if (path.empty()) {
        return "an empty path; write null for no object";
    }
    const bool absolute = path.front() == '/';
    const bool relative =
        path == "." || path == ".." || path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0;
    if (!absolute && !relative) {
        return "path '" + path +
               "' must start with '/' (from the top of the scene) or './' or '../' (from this object)";
    }
    if (path == "/") {
        return "path '/' names no object";
    }
    // Checks each part between slashes, after the leading one if there is one. In "/a//b" the
    // second part starts at 3, where the next slash also is, so its name is empty. A trailing
    // slash fails the same way, with the start at the path's end.
    for (std::size_t start = absolute ? 1 : 0;;) {
        const auto slash = path.find('/', start);
        if ((slash == std::string::npos ? path.size() : slash) == start) {
            return "path '" + path + "' has an empty name in it";
        }
        if (slash == std::string::npos) {
            return {};
        }
        start = slash + 1;
    }
}

// Name and kind are filled in even when reading fails, so the return value tells whether
// everything was accepted. The caller sets where beforehand, as it opens each message.
bool parseFieldValue(const FieldInfo& field, const JsonValue& written, FieldValue& value, ErrorList& errors) {
    value.field = field.name;
    value.kind = field.kind;
    return ValueReader(field, value, errors).read(written);
}

} // namespace rl::scenedata

// The scene walk's own documents against nlohmann-json's: every question the walk asks of a value
// (its kind, its size, its members in order and each found by name, its numbers to the bit, how a
// message describes it) answered the same, for the game's every file and for the odd cases; what
// the quick reader leaves to the library read by the library, and bad text refused in the same words.
#include "JsonDocument.h"

#include "ContentFolder.h"
#include "SceneTree.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using json = nlohmann::ordered_json;
using rl::scenedata::JsonDocument;
using rl::scenedata::JsonValue;

// Compares the bytes and not the values: 0.0 == -0.0 is true but their bits differ, so a reader
// that lost the sign would otherwise pass. T must be a plain type without padding.
template <class T> bool sameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Walks both documents side by side, asking each value what the scene walk asks; the first
// difference, with where it is, or empty.
std::string differs(const JsonValue& mine, const json& theirs, const std::string& at = "") {
    auto is = [&](bool a, bool b, const char* what) {
        return a == b ? std::string() : at + ": " + what + " differs";
    };
    for (const std::string& d :
         {is(mine.is_null(), theirs.is_null(), "is_null"),
          is(mine.is_boolean(), theirs.is_boolean(), "is_boolean"),
          is(mine.is_number(), theirs.is_number(), "is_number"),
          is(mine.is_number_integer(), theirs.is_number_integer(), "is_number_integer"),
          is(mine.is_number_unsigned(), theirs.is_number_unsigned(), "is_number_unsigned"),
          is(mine.is_number_float(), theirs.is_number_float(), "is_number_float"),
          is(mine.is_string(), theirs.is_string(), "is_string"),
          is(mine.is_array(), theirs.is_array(), "is_array"),
          is(mine.is_object(), theirs.is_object(), "is_object"),
          is(mine.size() == theirs.size(), true, "size"),
          is(rl::scenedata::describeJsonType(mine) == rl::scenedata::describeJsonType(theirs), true,
             "description")}) {
        // Has to return before the steps below: they ask mine for the type theirs has, and the
        // array and object walks step through theirs by mine's count.
        if (!d.empty()) {
            return d;
        }
    }
    if (theirs.is_boolean() && mine.get<bool>() != theirs.get<bool>()) {
        return at + ": boolean differs";
    }
    if (theirs.is_number()) {
        // True for signed and unsigned whole numbers alike. The 64-bit readings are compared only
        // for these, because turning a double such as 1.7976931348623157e308 into an integer is
        // undefined in C++.
        const bool whole = theirs.is_number_integer();
        if (!sameBits(mine.get<double>(), theirs.get<double>()) || mine.dump() != theirs.dump() ||
            (whole && (mine.get<std::int64_t>() != theirs.get<std::int64_t>() ||
                       mine.get<std::uint64_t>() != theirs.get<std::uint64_t>()))) {
            return at + ": number differs: " + mine.dump() + " against " + theirs.dump();
        }
    }
    if (theirs.is_string() && (mine.get<std::string>() != theirs.get<std::string>() ||
                               mine.str() != theirs.get_ref<const std::string&>())) {
        return at + ": string differs";
    }
    if (theirs.is_array()) {
        std::size_t i = 0;
        for (const JsonValue& item : mine) {
            if (std::string d = differs(item, theirs[i], at + "[" + std::to_string(i) + "]"); !d.empty()) {
                return d;
            }
            ++i;
        }
    }
    if (theirs.is_object()) {
        // Moves in step with mine's members. ordered_json keeps keys in the order they were
        // written, so another order counts as a difference; the equal sizes checked above keep
        // this iterator from running past the end.
        auto their = theirs.items().begin();
        for (const auto& [key, value] : mine.items()) {
            if (key != their.key()) {
                return at + ": key '" + std::string(key) + "' where the library has '" + their.key() + "'";
            }
            // Compares addresses: a lookup by name must give the very member being walked, not
            // another one with an equal value.
            if (mine.find(key) != &value || !mine.contains(key) || &mine[key] != &value) {
                return at + ": member '" + std::string(key) + "' not found by its name";
            }
            if (std::string d = differs(value, their.value(), at + "." + std::string(key)); !d.empty()) {
                return d;
            }
            ++their;
        }
        if (mine.contains("no such member") || !mine["no such member"].is_null()) {
            return at + ": finds a member it hasn't";
        }
    }
    // The library's copy of it, which calls' arguments keep, is the library's own reading.
    if (mine.toLibrary() != theirs || mine.toLibrary().dump() != theirs.dump()) {
        return at + ": the library's copy differs";
    }
    return {};
}

TEST(JsonDocument, AnswersAsTheLibrarysDocumentDoes) {
    // The whole numbers sit at the ends of the 64-bit ranges: 18446744073709551615 is the largest
    // unsigned, -9223372036854775808 the smallest signed, and 9223372036854775808 is one past the
    // largest signed. The pair near the end of the list goes one past the outer two, where no
    // 64-bit integer fits.
    const std::vector<std::string> texts = {
        R"({"a": 1, "b": [true, false, null], "c": {}, "d": [], "e": ""})",
        "\t\r\n [ 0 , -0 , 7, -7, 18446744073709551615, -9223372036854775808, 9223372036854775808 ] \n",
        "[0.1, -0.0, 1e5, 1E-5, 2.5e+3, 5e-324, 1e-320, 2.2250738585072014e-308, 1.7976931348623157e308, "
        "0.30000000000000004, 123456789012345678901234567890.5, 3.4028235e38, 3.5e38]",
        R"(["plain", "quote \" slash \/ back \\ \b\f\n\r\t", "esc\"aped in the middle", "\\", "\n"])",
        "[\"caf\xC3\xA9\", \"\xE2\x82\xAC\", \"\xF0\x9F\x98\x80\", \"\xED\x9F\xBF\", \"\xF4\x8F\xBF\xBF\", "
        "\"\\t\xC3\xA9\\n\xE2\x82\xAC\"]",
        // A key given twice keeps its first place and takes its last value.
        R"({"a": 1, "b": 2, "a": {"x": [3]}, "c": 4, "b": "two", "k\"ey": 1, "k\"ey": 2})",
        R"({"a": [{"b": [1, 2, {"c": [[], [3], {"d": {}}]}], "b": 4}, {"e": 5}], "f": [[[[1]]], [2]], "a": 6})",
        R"({"objects": [{"name": "Bus", "transform": {"position": [1.5, -0.25, 2040.0]}, "layer": 8}]})",
        "\"just a string\"",
        "3",
        "null",
        // Read by the library and copied in.
        R"(["caf\u00e9", {"\u0041": "\ud83d\ude00"}])",
        "[18446744073709551616, -9223372036854775809]",
        "\xEF\xBB\xBF{\"after a byte order mark\": true}",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        JsonDocument doc;
        std::string error;
        ASSERT_TRUE(JsonDocument::parse(text, doc, error)) << error;
        EXPECT_EQ(differs(doc.root(), json::parse(text)), "");
        EXPECT_EQ(differs(JsonDocument::fromLibrary(json::parse(text)).root(), json::parse(text)), "");
    }
}

// Bad text is refused with the words the library's reading gives, depth included.
TEST(JsonDocument, RefusesBadTextInTheSameWords) {
    // Brackets opened 201 deep and never closed: the text is bad whether or not depth is looked
    // at, and the comparison of messages shows whether both readers give the same reason.
    std::string deep;
    for (int i = 0; i < 201; ++i) {
        deep += "[";
    }
    // The \t in "tab\there" is a C++ escape, so the JSON holds a raw tab, which JSON doesn't allow
    // inside a string. The strings of \x bytes are not valid UTF-8: an overlong form, an encoded
    // surrogate half, a sequence cut short and a lone continuation byte.
    const std::vector<std::string> texts = {
        "",
        " ",
        "[1,]",
        "[1 2]",
        "{\"a\" 1}",
        "{\"a\": 1,}",
        "{a: 1}",
        "01",
        "1.",
        ".5",
        "-",
        "1e",
        "+1",
        "tru",
        "[true false]",
        "{} x",
        "[\"tab\there\"]",
        "\"open",
        "[\"\\x\"]",
        "[\"\xC0\xAF\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\xE2\x82\"]",
        "[\"\x80\"]",
        "NaN",
        "{\"a\": [1, {\"b\": \"c\\u12\"}]}",
        deep,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string expected;
        json library;
        ASSERT_FALSE(rl::scenedata::parseJson(text, library, expected));
        JsonDocument doc;
        std::string error;
        EXPECT_FALSE(JsonDocument::parse(text, doc, error));
        EXPECT_EQ(error, expected);
        // parseQuick has no error text to fill in: it only answers no, for bad text as for text it
        // leaves to the library. The words come from parse.
        EXPECT_FALSE(JsonDocument::parseQuick(text, doc, rl::scenedata::kMaxJsonDepth));
    }
}

// Numbers with a point or an exponent, of every length of digits and places and exponents near the
// limits of the short way of reading them, to the bit as the library reads them.
TEST(JsonDocument, ReadsNumbersToTheBit) {
    // A fixed seed, so a failure comes back on the next run of the same build.
    std::mt19937_64 random(20261226);
    // Chosen around two limits of a double: 9007199254740992 is 2^53, and one more no longer fits
    // exactly; 1e22 is the largest power of ten that is held exactly, and 1e23 is the first that
    // isn't.
    std::string text =
        "[0.0, -0.0, 1.0, 0.1, 9007199254740992.0, 9007199254740993.0, 9007199254740992e22, "
        "9007199254740993e-22, 1e22, 1e23, 1e-22, 1e-23, 123456789012345678.9, 1234567890123456789e0, "
        "12345678901234567890e0, 0.000000000000000000001, 4.35, 2.675, 1.0e+0, 1E-0";
    for (int i = 0; i < 20000; ++i) {
        // Shifting by 0 to 63 bits spreads the lengths from 1 digit to 20; unshifted values would
        // mostly have 19 or 20.
        std::string digits = std::to_string(random() >> (random() % 64));
        // Keeps at least one digit before the point, and the "5" below supplies one after it when
        // none is left, as JSON requires: 1234 cut at 2 gives 12.34, cut at 4 gives 1234.5.
        const std::size_t point = std::max<std::size_t>(1, random() % (digits.size() + 1));
        const std::string fraction = point < digits.size() ? digits.substr(point) : "5";
        std::string number = (random() % 2 ? "-" : "") + digits.substr(0, point) + "." + fraction;
        if (random() % 3 == 0) {
            number += (random() % 2 ? "e" : "E") + std::string(random() % 2 ? "-" : "+") +
                      std::to_string(random() % 30);
        }
        text += ", " + number;
    }
    text += "]";
    JsonDocument doc;
    std::string error;
    ASSERT_TRUE(JsonDocument::parse(text, doc, error)) << error;
    EXPECT_EQ(differs(doc.root(), json::parse(text)), "");
}

TEST(JsonDocument, StopsPastTheDepthAllowed) {
    for (const char* brackets : {"[]", "{}"}) {
        SCOPED_TRACE(brackets);
        // Puts the number 1 inside that many arrays or objects: nested(2) is [[1]] or {"k": {"k":
        // 1}}.
        auto nested = [&](int depth) {
            std::string text;
            for (int i = 0; i < depth; ++i) {
                text += brackets[0] == '[' ? "[" : R"({"k": )";
            }
            text += "1";
            for (int i = 0; i < depth; ++i) {
                text += brackets[1];
            }
            return text;
        };
        JsonDocument doc;
        // A depth equal to the limit is read and one more is refused; the number inside adds no
        // level. The last two checks show that the limit is the argument and not fixed at 200.
        ASSERT_TRUE(JsonDocument::parseQuick(nested(200), doc, 200));
        EXPECT_EQ(differs(doc.root(), json::parse(nested(200))), "");
        EXPECT_FALSE(JsonDocument::parseQuick(nested(201), doc, 200));
        EXPECT_TRUE(JsonDocument::parseQuick(nested(3), doc, 3));
        EXPECT_FALSE(JsonDocument::parseQuick(nested(4), doc, 3));
    }
}

TEST(JsonDocument, ReadsEveryFileOfTheGamesContentAsTheLibraryDoes) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ROUTELINE_CONTENT_DIR)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        JsonDocument doc;
        ASSERT_TRUE(JsonDocument::parseQuick(text.str(), doc, rl::scenedata::kMaxJsonDepth));
        EXPECT_EQ(differs(doc.root(), json::parse(text.str())), "");
        ++files;
    }
    // Keeps the test from passing on an empty or wrong folder, where the loop would compare
    // nothing.
    EXPECT_GT(files, 40);
}

} // namespace

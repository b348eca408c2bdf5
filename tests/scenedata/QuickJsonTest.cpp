// The quick reader of scene files against nlohmann-json's parser: the same documents, bit for bit, or
// it leaves the text to the library.
#include "QuickJson.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using json = nlohmann::ordered_json;

// Same kinds, same keys in the same order, same numbers to the bit (the library's == calls 1 and 1.0
// equal, and -0.0 and 0.0).
bool same(const json& a, const json& b) {
    if (a.type() != b.type()) {
        return false;
    }
    switch (a.type()) {
    case json::value_t::object: {
        if (a.size() != b.size()) {
            return false;
        }
        auto j = b.items().begin();
        for (auto i = a.items().begin(); i != a.items().end(); ++i, ++j) {
            if (i.key() != j.key() || !same(i.value(), j.value())) {
                return false;
            }
        }
        return true;
    }
    case json::value_t::array:
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (!same(a[k], b[k])) {
                return false;
            }
        }
        return true;
    case json::value_t::number_float: {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default:
        return a == b;
    }
}

TEST(QuickJson, ReadsWhatTheLibraryReadsBitForBit) {
    const std::vector<std::string> texts = {
        R"({"a": 1, "b": [true, false, null], "c": {}, "d": [], "e": ""})",
        "\t\r\n [ 0 , -0 , 7, -7, 18446744073709551615, -9223372036854775808, 9223372036854775808 ] \n",
        "[0.1, -0.0, 1e5, 1E-5, 2.5e+3, 5e-324, 1e-320, 2.2250738585072014e-308, 1.7976931348623157e308, "
        "0.30000000000000004, 123456789012345678901234567890.5]",
        R"(["plain", "quote \" slash \/ back \\ \b\f\n\r\t", "caf\u00e9"])",
        "[\"caf\xC3\xA9\", \"\xE2\x82\xAC\", \"\xF0\x9F\x98\x80\", \"\xED\x9F\xBF\", \"\xF4\x8F\xBF\xBF\"]",
        // A key given twice keeps its first place and takes its last value.
        R"({"a": 1, "b": 2, "a": {"x": [3]}, "c": 4, "b": "two"})",
        R"({"objects": [{"name": "Bus", "transform": {"position": [1.5, -0.25, 2040.0]}, "layer": 8}]})",
        "\"just a string\"",
        "3",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        json quick;
        const bool read = rl::scenedata::quickParseJson(text, quick);
        const json library = json::parse(text);
        if (text.find("\\u") == std::string::npos) {
            ASSERT_TRUE(read);
            EXPECT_TRUE(same(quick, library)) << quick.dump() << " against " << library.dump();
        } else {
            EXPECT_FALSE(read) << "\\u escapes are the library's";
        }
    }
}

// Everything it doesn't take, good or bad, is the library's to read or to word what is wrong.
TEST(QuickJson, LeavesToTheLibraryWhatItDoesNotTake) {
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
        "nul",
        "[true false]",
        "{} x",
        "[\"tab\there\"]",
        "\"open",
        "[\"\\x\"]",
        "[\"\xC0\xAF\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\xF5\x80\x80\x80\"]",
        "[\"\xE2\x82\"]",
        "[\"\x80\"]",
        "\xEF\xBB\xBF{}",
        "1e400",
        "-1e400",
        "18446744073709551616",
        "-9223372036854775809",
        "NaN",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        json quick;
        EXPECT_FALSE(rl::scenedata::quickParseJson(text, quick));
    }
}

// Members and items are gathered by depth and moved into their value when it closes: siblings,
// values nested between the members of an object and repeated keys at several depths all land where
// the library puts them. Lists and objects deeper than allowed are left to the caller (which tells
// the depth), exactly from one level past it.
TEST(QuickJson, NestsAsTheLibraryDoesAndStopsPastTheDepthAllowed) {
    const std::vector<std::string> texts = {
        R"({"a": [{"b": [1, 2, {"c": [[], [3], {"d": {}}]}], "b": 4}, {"e": 5}], "f": [[[[1]]], [2]], "a": 6})",
        R"([{"x": {"y": {"x": 1, "y": [2, {"x": 3}], "x": 7}}, "z": [{"k": 1}, {"k": 2}, {}]}, [[], [[]]]])",
        R"({"one": {"two": {"three": {}}}, "next": {"two": [1, [2, [3]]]}, "last": [{"a": {"b": {"c": 1}}}]})",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        json quick;
        ASSERT_TRUE(rl::scenedata::quickParseJson(text, quick));
        EXPECT_TRUE(same(quick, json::parse(text)));
    }
    for (const char* brackets : {"[]", "{}"}) {
        SCOPED_TRACE(brackets);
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
        json quick;
        ASSERT_TRUE(rl::scenedata::quickParseJson(nested(200), quick, 200));
        EXPECT_TRUE(same(quick, json::parse(nested(200))));
        EXPECT_FALSE(rl::scenedata::quickParseJson(nested(201), quick, 200));
        EXPECT_TRUE(rl::scenedata::quickParseJson(nested(3), quick, 3));
        EXPECT_FALSE(rl::scenedata::quickParseJson(nested(4), quick, 3));
    }
}

TEST(QuickJson, ReadsEveryFileOfTheGamesContentAsTheLibraryDoes) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ROUTELINE_CONTENT_DIR)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        json quick;
        ASSERT_TRUE(rl::scenedata::quickParseJson(text.str(), quick));
        EXPECT_TRUE(same(quick, json::parse(text.str())));
        ++files;
    }
    EXPECT_GT(files, 40);
}

} // namespace

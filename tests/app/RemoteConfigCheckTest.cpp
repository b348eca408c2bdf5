/*
 * Checks the errors reported for a remote configuration file. Each table row gives a file's text
 * and the errors expected of it; the fixture writes the text to a fresh temporary folder, runs the
 * check on it and compares the whole list in order. A separate test covers a path where no file
 * exists.
 */
#include "check/RemoteConfigCheck.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The ad document inside the file's one key, as the game reads it.
std::string document(const std::string& monetization) {
    // The document is stored as a JSON string inside JSON, so its quotes and backslashes need
    // escaping: {"a": 1} becomes {\"monetization\": {\"a\": 1}} between the outer quotes. Line
    // breaks are not escaped, so the argument has to be on one line.
    std::string escaped;
    for (char c : "{\"monetization\": " + monetization + "}") {
        if (c == '"' || c == '\\') {
            escaped.push_back('\\');
        }
        escaped.push_back(c);
    }
    return "{\"Ads_Handler_V_28\": \"" + escaped + "\"}";
}

struct ConfigCase {
    const char* name;
    std::string text;
    std::vector<std::string> errors; // after "FILE: " where the line starts with it
};

void PrintTo(const ConfigCase& c, std::ostream* os) {
    *os << c.name;
}

class RemoteConfigFiles : public ::testing::TestWithParam<ConfigCase> {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the chosen name in place of the X's.
        char pattern[] = "/tmp/routeline-rc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_P(RemoteConfigFiles, AreCheckedAsTheGameReadsThemNamingTheFile) {
    const fs::path file = dir_ / "remote_config.json";
    std::ofstream(file) << GetParam().text;
    std::vector<std::string> want;
    for (const std::string& e : GetParam().errors) {
        // The path is known only at run time, so the table leaves it out. Errors about the file
        // itself get it as a prefix; those that start with "Remote ad configuration" carry the
        // word FILE inside, replaced below.
        want.push_back(e.starts_with("Remote ad configuration") ? e : file.string() + ": " + e);
    }
    // The ad document's errors name the file too.
    for (std::string& e : want) {
        const std::string marker = "FILE";
        if (const auto at = e.find(marker); at != std::string::npos) {
            e.replace(at, marker.size(), file.string());
        }
    }
    EXPECT_EQ(app::checkRemoteConfig(file, true), want);
}

const ConfigCase kConfigs[] = {
    {"Good", document(R"({"splash_loading_timer": "5", "admob": {"enabled": true}})"), {}},
    {"ObjectWhereTextIsExpected",
     R"({"Ads_Handler_V_28": {"monetization": {}}})",
     {"Ads_Handler_V_28 is a JSON object where a text is expected; its JSON text is used"}},
    {"NegativeLoadingTime",
     document(R"({"splash_loading_timer": "-4"})"),
     {"Remote ad configuration \"Ads_Handler_V_28\" from \"FILE\": monetization.splash_loading_timer \"-4\" "
      "is "
      "negative"}},
    {"LoadingTimeNotANumber",
     document(R"({"splash_loading_timer": "soon"})"),
     {"Remote ad configuration \"Ads_Handler_V_28\" from \"FILE\": monetization.splash_loading_timer "
      "\"soon\" is "
      "not a number of seconds"}},
    {"WrongTypeInTheDocument",
     document(R"({"admob": {"enabled": "yes"}})"),
     {"Remote ad configuration \"Ads_Handler_V_28\" from \"FILE\": monetization.admob.enabled is a string, "
      "expected a bool; keeping its default"}},
    {"NotJson", "{", {"the answer is not valid JSON"}},
    {"NoAdDocument",
     R"({"other": "x"})",
     {"there is no ad configuration (\"Ads_Handler_V_28\"); ads stay off"}},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, RemoteConfigFiles, ::testing::ValuesIn(kConfigs),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RemoteConfigFile, AMissingFileIsAnErrorOnlyWhenNamed) {
    EXPECT_EQ(app::checkRemoteConfig("/nonexistent/remote_config.json", false), std::vector<std::string>{});
    EXPECT_EQ(app::checkRemoteConfig("/nonexistent/remote_config.json", true),
              std::vector<std::string>{"/nonexistent/remote_config.json: no such file"});
}

} // namespace

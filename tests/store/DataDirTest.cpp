/*
 * Checks which folder DataDir::resolve picks for the saves and what create() makes of it. The
 * order of preference is a table run through one parameterized test, where a lambda over a map
 * stands in for the process environment. Single tests then cover a relative override, a missing
 * HOME, where the user database decides, and the making of folders on the real disk, counting the
 * errors logged on the way.
 */
#include "backends/store/DataDir.h"

#include "StoreTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using backends::DataDir;

struct Where {
    const char* name;
    const char* overrideDir;
    std::map<std::string, std::string> environment;
    const char* expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Where& testCase, std::ostream* out) {
    *out << testCase.name;
}

// The rows go down the order of preference: override, XDG_DATA_HOME, HOME. The override is taken
// as it stands, while /xdg becomes /xdg/routeline and /home/ann becomes
// /home/ann/.local/share/routeline. An empty or relative XDG_DATA_HOME must be passed over for
// HOME.
const Where kWhere[] = {
    {"OverrideWins", "/srv/saves", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/ann"}}, "/srv/saves"},
    {"XdgDataHome", "", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/ann"}}, "/xdg/routeline"},
    {"HomeWithoutXdg", "", {{"HOME", "/home/ann"}}, "/home/ann/.local/share/routeline"},
    {"EmptyXdgIsUnset",
     "",
     {{"XDG_DATA_HOME", ""}, {"HOME", "/home/ann"}},
     "/home/ann/.local/share/routeline"},
    {"RelativeXdgIsIgnored",
     "",
     {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/ann"}},
     "/home/ann/.local/share/routeline"},
};

class StoreDataDir : public ::testing::TestWithParam<Where> {
protected:
    storetest::LogCapture log_;
};

TEST_P(StoreDataDir, ResolvesInOrderOfPreference) {
    const Where& where = GetParam();
    const auto env = [&](const char* name) -> std::optional<std::string> {
        const auto found = where.environment.find(name);
        // An absent variable gives nullopt, one set to nothing gives an empty string;
        // EmptyXdgIsUnset depends on that difference.
        if (found == where.environment.end()) {
            return std::nullopt;
        }
        return found->second;
    };
    const DataDir dir = DataDir::resolve(where.overrideDir, env);
    EXPECT_EQ(dir.path(), fs::path(where.expected));
    EXPECT_EQ(dir.savesFile(), fs::path(where.expected) / "saves.db");
}

INSTANTIATE_TEST_SUITE_P(Table, StoreDataDir, ::testing::ValuesIn(kWhere),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(StoreDataDirFallback, RelativeOverrideIsMadeAbsolute) {
    const DataDir dir = DataDir::resolve("saves", [](const char*) { return std::nullopt; });
    EXPECT_TRUE(dir.path().is_absolute());
    EXPECT_EQ(dir.path().filename(), "saves");
}

TEST(StoreDataDirFallback, WithoutHomeVariableTheUserDatabaseGivesTheHomeFolder) {
    storetest::LogCapture log;
    const DataDir dir = DataDir::resolve({}, [](const char*) { return std::nullopt; });
    const passwd* user = ::getpwuid(::getuid());
    // What to expect depends on the account running the test: without a usable home folder the
    // path must stay empty and exactly one error be logged.
    if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] == '\0') {
        EXPECT_TRUE(dir.path().empty());
        EXPECT_TRUE(dir.savesFile().empty());
        EXPECT_EQ(log.errors().size(), 1u) << "no folder at all is reported";
        return;
    }
    EXPECT_EQ(dir.path(), fs::path(user->pw_dir) / ".local" / "share" / "routeline");
}

TEST(StoreDataDirCreate, MakesMissingParentsAndReportsWhatItCannotMake) {
    storetest::TempDir temp;
    storetest::LogCapture log;
    const DataDir nested = DataDir::resolve(temp.path() / "x" / "y");
    EXPECT_TRUE(nested.create());
    EXPECT_TRUE(fs::is_directory(nested.path()));
    EXPECT_TRUE(nested.create()) << "an existing folder is fine";

    // A regular file where the folder should be makes creation fail for root too, which a
    // permission bit would not.
    storetest::writeBytes(temp.path() / "file", "");
    const DataDir blocked = DataDir::resolve(temp.path() / "file");
    EXPECT_FALSE(blocked.create());
    const auto errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr((temp.path() / "file").string()));
}

} // namespace

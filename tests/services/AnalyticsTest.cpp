/*
 * Checks that analytics events reach a log file as JSON lines, and that the component that starts
 * gameplay analytics does so at the right frame. The event tests send through the fixture's two
 * services, which share one log, then parse the file back from disk. Each service has to be
 * switched on before its events count. The table test instead steps the world frame by frame, once
 * per platform and permission answer.
 */
#include "ServicesFixture.h"
#include "game/platform/RuntimePlatform.h"
#include "services/AnalyticsInit.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using servicestest::ServicesFixture;

// A file that can't be opened gives an empty list, so callers assert the size before they index. A
// blank line throws too, as empty text is not JSON.
std::vector<nlohmann::json> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line)); // throws (and fails the test) on a broken line
    }
    return lines;
}

class EventLogTest : public ServicesFixture {};

TEST_F(EventLogTest, EventsAreOneJsonObjectALineWithTheirParameters) {
    analytics.SetAnalyticsCollectionEnabled(true);
    analytics.LogEvent("level_complete",
                       {{"level", std::int64_t{3}}, {"time", 41.5}, {"bus", std::string("city")}});
    gameplay.Initialize();
    gameplay.LogEvent("bus_bought");

    const auto lines = readLines(log.path());
    ASSERT_EQ(lines.size(), 2u);
    // Numbering runs across both services: the first gameplay event gets 2, not 1.
    EXPECT_EQ(lines[0]["seq"], 1);
    EXPECT_EQ(lines[0]["service"], "analytics");
    EXPECT_EQ(lines[0]["event"], "level_complete");
    EXPECT_EQ(lines[0]["params"]["level"], 3);
    EXPECT_DOUBLE_EQ(lines[0]["params"]["time"].get<double>(), 41.5);
    EXPECT_EQ(lines[0]["params"]["bus"], "city");
    EXPECT_EQ(lines[1]["seq"], 2);
    EXPECT_EQ(lines[1]["service"], "gameplay");
    // Holds for null as well as for {}, so either form passes.
    EXPECT_TRUE(lines[1]["params"].empty());
}

TEST_F(EventLogTest, CollectionOffDropsEventsAndOnKeepsThem) {
    analytics.LogEvent("before"); // collection starts off
    analytics.SetAnalyticsCollectionEnabled(true);
    analytics.LogEvent("during");
    analytics.SetAnalyticsCollectionEnabled(false);
    analytics.LogEvent("after");
    gameplay.LogEvent("not_initialised");

    // One line out of four calls also shows that "before" is dropped for good, not held back until
    // collection is on.
    const auto lines = readLines(log.path());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "during");
}

TEST_F(EventLogTest, TextThatIsNotUtf8StillMakesAValidLine) {
    analytics.SetAnalyticsCollectionEnabled(true);
    analytics.LogEvent("name\xff", {{"k", std::string("\xc3")}});
    // The parse is the real check, since the library rejects invalid UTF-8: 0xff never occurs in
    // it, and 0xc3 lacks its second byte.
    const auto lines = readLines(log.path());
    ASSERT_EQ(lines.size(), 1u);
}

TEST_F(EventLogTest, LogThatCannotBeOpenedIsReportedByPathAndTheGameGoesOn) {
    const std::string bad = (dir / "missing" / "folder" / "events.jsonl").string();
    backends::EventLog broken(bad);
    EXPECT_FALSE(broken.ok());
    bool named = false;
    for (const auto& e : cap->entries()) {
        named = named || (e.level == rl::LogLevel::Error && e.text.find(bad) != std::string::npos);
    }
    EXPECT_TRUE(named);
    backends::LocalAnalytics lost(broken);
    lost.SetAnalyticsCollectionEnabled(true);
    lost.LogEvent("kept_nowhere");
    // The count goes up even though the log never opened.
    EXPECT_EQ(broken.written(), 1u);
}

struct PlatformCase {
    const char* name;
    game::RuntimePlatform platform;
    backends::LocalGameplayAnalytics::Answer answer;
    bool asks;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PlatformCase.
void PrintTo(const PlatformCase& c, std::ostream* os) {
    *os << c.name;
}

class AnalyticsInitTable : public ServicesFixture, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(AnalyticsInitTable, InitialisesAtOnceOrAfterEveryAnswer) {
    game::RuntimePlatform platform = GetParam().platform;
    // The world gets the address of a local, which must outlive both frames.
    world.provide<game::RuntimePlatform>(&platform);
    gameplay.answer = GetParam().answer;
    world.createObject("Analytics")->AddComponent<game::AnalyticsInit>();

    world.frame(); // Start
    // IosDenied has one request and is uninitialised here, then initialised after the second
    // frame; AndroidNeverAsks has none and is ready already.
    EXPECT_EQ(gameplay.permissionRequests(), GetParam().asks ? 1 : 0);
    EXPECT_EQ(gameplay.IsInitialized(), !GetParam().asks) << "the answer comes on a later frame";
    world.frame();
    EXPECT_TRUE(gameplay.IsInitialized());
}

// Platforms that never ask carry Denied, so their start can't hinge on a favourable answer.
const PlatformCase kPlatforms[] = {
    {"AndroidNeverAsks", game::RuntimePlatform::Android, backends::LocalGameplayAnalytics::Answer::Denied,
     false},
    {"DesktopNeverAsks", game::RuntimePlatform::LinuxPlayer, backends::LocalGameplayAnalytics::Answer::Denied,
     false},
    {"IosNotDetermined", game::RuntimePlatform::IPhonePlayer,
     backends::LocalGameplayAnalytics::Answer::NotDetermined, true},
    {"IosRestricted", game::RuntimePlatform::IPhonePlayer,
     backends::LocalGameplayAnalytics::Answer::Restricted, true},
    {"IosDenied", game::RuntimePlatform::IPhonePlayer, backends::LocalGameplayAnalytics::Answer::Denied,
     true},
    {"IosAuthorized", game::RuntimePlatform::IPhonePlayer,
     backends::LocalGameplayAnalytics::Answer::Authorized, true},
};

// Names become test name suffixes, so they must be unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Platform, AnalyticsInitTable, ::testing::ValuesIn(kPlatforms),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace

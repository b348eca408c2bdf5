/*
 * Tests the per-world facilities (application, device, quality, audio, screen, input) together
 * with bloom, cameras, lines and haptics. Most tests change a value through the fixture's world
 * and read it back, and refused requests are checked through the fixture's log capture as well.
 * Two table-driven suites feed addresses to OpenURL and text to the memory parser. The parser and
 * haptics tests need no world.
 */
#include "FacilityTest.h"
#include "rl/render/Bloom.h"
#include "rl/render/Camera.h"
#include "rl/render/LineRenderer.h"

#include <limits>

using namespace factest;

namespace {

struct UrlCase {
    const char* name;
    // A std::string and not a C string, so that an address can hold a zero byte.
    std::string url;
    bool opened;
};

class OpenURL : public FacilityTest, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(OpenURL, OnlyWebAddressesReachTheOpener) {
    std::vector<std::string> opener;
    // The opener stands in for the front end that would show the page, and records what gets
    // through.
    facilities().application.setURLOpener([&](const std::string& u) { opener.push_back(u); });
    const bool opened = facilities().application.OpenURL(GetParam().url);
    EXPECT_EQ(opened, GetParam().opened);
    if (GetParam().opened) {
        // An accepted address has to reach the opener unchanged and be recorded once, with nothing
        // logged.
        EXPECT_EQ(opener, (std::vector<std::string>{GetParam().url}));
        EXPECT_EQ(facilities().application.openedURLs(), opener);
        EXPECT_EQ(log.size(), 0u);
    } else {
        EXPECT_TRUE(opener.empty());
        EXPECT_TRUE(facilities().application.openedURLs().empty());
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, rl::LogLevel::Warning);
        // rfind with position 0 matches only at the start of the text, so this is a prefix check.
        EXPECT_EQ(lines[0].text.rfind("OpenURL refused \"", 0), 0u) << lines[0].text;
        // Matters for the NewLine case: the refused address is quoted in the warning and must not
        // break it into two lines.
        EXPECT_EQ(lines[0].text.find('\n'), std::string::npos);
    }
}

// The Nul entry passes a length of 21: the 20 characters of the address plus the zero byte.
// Without the length, the string would end before that byte and be a valid address. The refused
// entries each break one thing, such as the scheme, the host or a character that doesn't belong in
// an address.
const UrlCase kUrlCases[] = {
    {"Https", "https://example.com/privacy", true},
    {"Http", "http://example.com", true},
    {"QueryAndFragment", "https://example.com/details?id=com.routeline.bus#top", true},
    {"SchemeInCapitals", "HTTPS://Example.com/", true},
    {"PortAndUser", "https://user@example.com:8443/a", true},
    {"Empty", "", false},
    {"File", "file:///etc/passwd", false},
    {"Javascript", "javascript:alert(1)", false},
    {"Relative", "privacy.html", false},
    {"RootRelative", "/privacy", false},
    {"NoHost", "https://", false},
    {"NoSlashes", "http:example.com", false},
    {"OtherScheme", "ftp://example.com/file", false},
    {"Space", "https://example.com/a b", false},
    {"NewLine", "https://example.com/\nsecond line", false},
    {"Nul", std::string("https://example.com/\0x", 21), false},
    {"Quote", "https://example.com/\"onclick", false},
    {"Backslash", "https:\\\\example.com", false},
};
// The name field becomes part of the test's name, so entries need unique names made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Application, OpenURL, ::testing::ValuesIn(kUrlCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FacilityTest, WithoutAnOpenerAddressesAreRecorded) {
    // Succeeds with no opener set: the address is only added to the record.
    EXPECT_TRUE(facilities().application.OpenURL("https://example.com/more-games"));
    EXPECT_EQ(facilities().application.openedURLs(),
              (std::vector<std::string>{"https://example.com/more-games"}));
}

TEST_F(FacilityTest, QuitIsARequest) {
    EXPECT_FALSE(facilities().application.quitRequested());
    // Sets a flag and returns; the test process goes on running, and whoever drives the world has
    // to look at the flag.
    facilities().application.Quit();
    EXPECT_TRUE(facilities().application.quitRequested());
}

struct MemInfoCase {
    const char* name;
    const char* text;
    // Empty when the text gives no usable total, which keeps a failed parse apart from a size of
    // 0.
    std::optional<int> megabytes;
};

class MemInfo : public ::testing::TestWithParam<MemInfoCase> {};

TEST_P(MemInfo, ReadsMemTotal) {
    EXPECT_EQ(rl::Device::parseMemInfo(GetParam().text), GetParam().megabytes);
}

const MemInfoCase kMemInfoCases[] = {
    {"Typical", "MemTotal:       16314868 kB\nMemFree:         1234 kB\n", 15932},
    {"NotFirst", "MemFree: 1 kB\nMemTotal: 3145728 kB\n", 3072},
    {"Tabs", "MemTotal:\t2097152 kB", 2048},
    {"WindowsLineEnd", "MemTotal: 2097152 kB\r\n", 2048},
    {"Missing", "MemFree: 1 kB\n", std::nullopt},
    {"NotANumber", "MemTotal: lots kB\n", std::nullopt},
    {"OtherUnit", "MemTotal: 2048 MB\n", std::nullopt},
    {"Negative", "MemTotal: -5 kB\n", std::nullopt},
    {"Huge", "MemTotal: 99999999999999999999999 kB\n", std::nullopt},
    {"Empty", "", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Device, MemInfo, ::testing::ValuesIn(kMemInfoCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FacilityTest, MemorySizeIsTheMachinesUnlessSet) {
    EXPECT_GT(rl::Device::machineMemorySize(), 0);
    EXPECT_EQ(facilities().device.systemMemorySize(), rl::Device::machineMemorySize());
    facilities().device.setSystemMemorySize(3000);
    EXPECT_EQ(facilities().device.systemMemorySize(), 3000);
    // Clearing the override brings back the machine's own size, so the set value must not have
    // replaced it.
    facilities().device.clearSystemMemorySize();
    EXPECT_EQ(facilities().device.systemMemorySize(), rl::Device::machineMemorySize());
}

TEST_F(FacilityTest, QualityLevelOutOfRangeIsRefused) {
    auto& q = facilities().quality;
    // 6 is the highest level accepted with the default names; 7 and -1 are refused with a warning
    // each and leave the level at 1.
    q.SetQualityLevel(6);
    EXPECT_EQ(q.GetQualityLevel(), 6);
    q.SetQualityLevel(1);
    EXPECT_EQ(q.GetQualityLevel(), 1);
    EXPECT_EQ(q.levelName(), "Low");
    q.SetQualityLevel(7);
    q.SetQualityLevel(-1);
    EXPECT_EQ(q.GetQualityLevel(), 1);
    EXPECT_EQ(log.count("there is no quality level"), 2u);
    q.setNames({"Fast", "Fancy"});
    q.SetQualityLevel(1);
    // Level 1 no longer exists in a list of one name, so the current level falls to 0.
    q.setNames({"Only"});
    EXPECT_EQ(q.GetQualityLevel(), 0);
}

TEST_F(FacilityTest, WorldsShareNoFacilities) {
    rl::World other;
    // Each value set here differs from the default that the other world is expected to show, or a
    // shared setting would go unnoticed.
    facilities().audio.setPause(true);
    facilities().audio.setVolume(0.2f);
    facilities().quality.SetQualityLevel(0);
    facilities().screen.sleepTimeout = rl::SleepTimeout::NeverSleep;
    facilities().device.setSystemMemorySize(1024);
    facilities().input.setKey(rl::KeyCode::Space, true);
    // Both worlds run a frame after the key goes down, so that input shared between them would
    // have had its chance to show.
    world.frame();
    other.frame();
    EXPECT_FALSE(other.facilities().audio.pause());
    EXPECT_FLOAT_EQ(other.facilities().audio.volume(), 1.0f);
    EXPECT_NE(other.facilities().quality.GetQualityLevel(), 0);
    EXPECT_EQ(other.facilities().screen.sleepTimeout, rl::SleepTimeout::SystemSetting);
    EXPECT_NE(other.facilities().device.systemMemorySize(), 1024);
    EXPECT_FALSE(other.facilities().input.GetKey(rl::KeyCode::Space));
}

TEST_F(FacilityTest, BloomFollowsItsComponent) {
    auto* cam = make<rl::Camera>("Camera");
    EXPECT_FALSE(cam->bloomOn());
    auto* bloom = cam->gameObject()->AddComponent<rl::Bloom>();
    EXPECT_TRUE(cam->bloomOn());
    // The component is still there, so bloomOn() has to look at whether it is enabled and not just
    // at its presence.
    bloom->setEnabled(false);
    EXPECT_FALSE(cam->bloomOn());
}

TEST_F(FacilityTest, MainCameraIsTheTaggedOneThatIsOn) {
    auto* side = make<rl::Camera>("SideCam");
    auto* main = make<rl::Camera>("ZamCamera");
    main->gameObject()->setTag("MainCamera");
    EXPECT_EQ(rl::Camera::main(world), main);
    main->setEnabled(false);
    // The side camera is on but has no tag yet, so it isn't used as a fallback.
    EXPECT_EQ(rl::Camera::main(world), nullptr);
    side->gameObject()->setTag("MainCamera");
    EXPECT_EQ(rl::Camera::main(world), side);
}

TEST_F(FacilityTest, LinePointsFollowTheCount) {
    auto* line = make<rl::LineRenderer>("Path");
    line->SetPositions({{0, 0, 0}, {1, 0, 0}, {2, 0, 1}});
    EXPECT_EQ(line->positionCount(), 3);
    // Shrinking drops points from the end and keeps the ones before: point 1 is unchanged.
    line->setPositionCount(2);
    EXPECT_EQ(line->GetPosition(1), (rl::Vec3{1, 0, 0}));
    line->SetPosition(5, {9, 9, 9}); // out of range: ignored
    // Reading out of range gives a zero vector, which also shows that the write above didn't grow
    // the line.
    EXPECT_EQ(line->GetPosition(5), rl::Vec3{});
    // A negative count is taken as zero.
    line->setPositionCount(-1);
    EXPECT_EQ(line->positionCount(), 0);
}

} // namespace

namespace {

// A buzz is kept for the record and handed to the front end once; requests that ask for nothing
// (no length, no strength, not numbers) are dropped, and lengths and strengths are kept in range.
TEST(HapticsTest, RequestsAreKeptHandedOnOnceAndKeptInRange) {
    rl::Haptics h;
    h.Vibrate(0.5f, 1.0f, 7);
    h.Vibrate(0.0f);
    h.Vibrate(-1.0f);
    h.Vibrate(0.3f, 0.0f);
    // NaN compares false with everything, so a plain test for "zero or less" would let it through.
    h.Vibrate(std::numeric_limits<float>::quiet_NaN());
    h.Vibrate(0.3f, std::numeric_limits<float>::infinity());
    // Too long and too strong, but still a real request: 60 s is cut to 10 and strength 3 to 1.
    // With the first call, it makes the two kept out of seven.
    h.Vibrate(60.0f, 3.0f);
    ASSERT_EQ(h.requested().size(), 2u);
    EXPECT_EQ(h.requested()[0].frame, 7);
    EXPECT_FLOAT_EQ(h.requested()[1].seconds, 10.0f);
    EXPECT_FLOAT_EQ(h.requested()[1].strength, 1.0f);
    // Taking the pending buzzes empties that list only; the record in requested() still holds
    // both.
    EXPECT_EQ(h.takePending().size(), 2u);
    EXPECT_TRUE(h.takePending().empty());
    EXPECT_EQ(h.requested().size(), 2u);
}

} // namespace

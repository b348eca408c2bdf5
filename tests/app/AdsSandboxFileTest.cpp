/*
 * Turns JSON text into settings for the sandbox ad network and its consent form, and checks both
 * what is taken and what is complained about. The table tests call the parser directly: each row's
 * function is applied to a default AdsSandboxSettings, and the result is compared whole with what
 * was read, so a setting that moves without being named fails too. The host tests go the longer
 * way, from a path in the options through GameHost and createWorld to the live network and consent
 * objects, with errors gathered from the log. There the world must be created before the accessors
 * are used.
 */
#include "host/AdsSandboxFile.h"

#include "backends/ads/SandboxAdNetwork.h"
#include "backends/ads/SandboxConsent.h"
#include "host/GameHost.h"
#include "rl/Log.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

using app::AdsSandboxSettings;
using game::AdFormat;
using game::ConsentStatus;

// Fixes the file name as s.json, which is why the expected problem lines below quote it. The
// problems come back through the caller's vector, which the tests pass in empty.
AdsSandboxSettings parse(const std::string& text, std::vector<std::string>& problems) {
    return app::parseAdsSandbox(text, "s.json", problems);
}

// The shipped file writes every setting out at its default, so that what a designer reads there is
// what the sandbox does when the file is left out.
TEST(AdsSandboxFile, TheShippedFileHoldsTheDefaults) {
    std::ifstream in(std::string(ROUTELINE_CONTENT_DIR) + "/config/ads_sandbox.json");
    // Stops here if the file can't be opened; otherwise the text would be empty and the failure
    // would look like a parsing fault.
    ASSERT_TRUE(in);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> problems;
    // Compares with a freshly made settings object, so changing a default in the code without
    // changing the shipped file, or the other way round, fails here. The parse also fills the
    // problems checked next, so the two checks can't be swapped.
    EXPECT_EQ(parse(text.str(), problems), AdsSandboxSettings{});
    EXPECT_EQ(problems, std::vector<std::string>{});
}

// One row for text that must be read without a complaint. The name becomes part of the gtest test
// name, so it has to be unique and made of letters, digits or underscores.
struct GoodFile {
    const char* name;
    const char* text;
    std::function<void(AdsSandboxSettings&)> expect; // turns the defaults into what the file says
};

// gtest finds this by the argument's type, so it must stay in the same namespace as GoodFile.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const GoodFile& c, std::ostream* os) {
    *os << c.name;
}

class GoodFiles : public ::testing::TestWithParam<GoodFile> {};

TEST_P(GoodFiles, SetWhatTheyNameAndLeaveTheRest) {
    std::vector<std::string> problems;
    const AdsSandboxSettings read = parse(GetParam().text, problems);
    // Starts from the defaults, so a row lists only its differences, and the comparison below also
    // proves that the rest was left alone.
    AdsSandboxSettings expected;
    GetParam().expect(expected);
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(read, expected);
}

const GoodFile kGood[] = {
    {"AnEmptyObject", "{}", [](AdsSandboxSettings&) {}},
    {"OneFormat",
     R"({"startLatency": 1, "formats": {"rewarded": {"fillRate": 0.25, "watchToEnd": false,
         "loadError": "offline", "loadErrorCode": 2, "valueMicros": 0}}})",
     [](AdsSandboxSettings& s) {
         // Five keys of one format are named, so just those five and the start latency move. The
         // 0.25 is exact in a float, so comparing with == holds.
         s.startLatency = 1;
         auto& r = s.formats[AdFormat::Rewarded];
         r.fillRate = 0.25f;
         r.watchToEnd = false;
         r.loadError = "offline";
         r.loadErrorCode = 2;
         r.valueMicros = 0;
     }},
    {"AUnitStartsFromItsFormatOrTheDefaults",
     R"({"formats": {"appOpen": {"loadLatency": 2}},
         "units": {"ca-app-pub-1/2": {"format": "appOpen", "fillRate": 0}, "other": {"fillRate": 0}}})",
     [](AdsSandboxSettings& s) {
         s.formats[AdFormat::AppOpen].loadLatency = 2;
         // The order matters: the unit copies the format after its load latency became 2, then
         // sets its own fill rate. The unit ends with latency 2 and fill 0, while the format keeps
         // its default fill.
         s.units["ca-app-pub-1/2"] = s.formats[AdFormat::AppOpen];
         s.units["ca-app-pub-1/2"].fillRate = 0;
         // This unit names no format, so it starts from plain defaults and takes nothing from
         // appOpen's latency of 2.
         s.units["other"].fillRate = 0;
     }},
    {"ConsentByName",
     R"({"consent": {"status": "required", "choice": "required", "updateError": "no network",
         "formSeconds": 0}})",
     [](AdsSandboxSettings& s) {
         s.consent.status = ConsentStatus::Required;
         s.consent.choice = ConsentStatus::Required;
         s.consent.updateError = "no network";
         // Zero is the lowest time allowed, so it is taken and not refused.
         s.consent.formSeconds = 0;
     }},
    {"ConsentStatusByNumber", R"({"consent": {"status": 0}})",
     [](AdsSandboxSettings& s) { s.consent.status = ConsentStatus::Unknown; }},
    {"TheNetwork",
     R"({"network": {"online": false, "latency": 0.5, "probeUrl": "http://127.0.0.1:18150/ping",
                      "secondProbeUrl": "https://example.org/", "probeTimeout": 0.25}})",
     [](AdsSandboxSettings& s) {
         s.network.online = false;
         s.network.latency = 0.5;
         // Both plain http with a port and https must pass as probe addresses; the refused ones
         // are in the bad table.
         s.network.probeUrl = "http://127.0.0.1:18150/ping";
         s.network.secondProbeUrl = "https://example.org/";
         s.network.probeTimeout = 0.25;
     }},
};

INSTANTIATE_TEST_SUITE_P(AdsSandboxFile, GoodFiles, ::testing::ValuesIn(kGood),
                         [](const auto& p) { return std::string(p.param.name); });

struct BadFile {
    const char* name;
    const char* text;
    const char* problem;                             // the one line logged
    std::function<void(AdsSandboxSettings&)> expect; // what is still taken; null: all defaults
};

void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class BadFiles : public ::testing::TestWithParam<BadFile> {};

// Expects exactly one problem line, word for word, so a second complaint about the same mistake
// fails as much as silence does.
TEST_P(BadFiles, NameTheFileAndThePathAndKeepTheDefault) {
    std::vector<std::string> problems;
    const AdsSandboxSettings read = parse(GetParam().text, problems);
    AdsSandboxSettings expected;
    // Rows that end in {} hold an empty function, and calling one would throw, hence the test
    // first.
    if (GetParam().expect) {
        GetParam().expect(expected);
    }
    EXPECT_EQ(problems, std::vector<std::string>{GetParam().problem});
    EXPECT_EQ(read, expected);
}

const BadFile kBad[] = {
    {"NotJson",
     R"({"formats": )",
     R"(ads sandbox settings "s.json": not valid JSON; the sandbox keeps its defaults)",
     {}},
    {"NotAnObject",
     "[1, 2]",
     R"(ads sandbox settings "s.json": a JSON array, not an object; the sandbox keeps its defaults)",
     {}},
    {"FillAboveOne", R"({"formats": {"banner": {"fillRate": 1.5, "loadLatency": 1}}})",
     R"(ads sandbox settings "s.json": formats.banner.fillRate: wants a share from 0 to 1, not 1.5; it keeps its default)",
     [](AdsSandboxSettings& s) { s.formats[AdFormat::Banner].loadLatency = 1; }},
    {"NegativeTime",
     R"({"formats": {"appOpen": {"displaySeconds": -1}}})",
     R"(ads sandbox settings "s.json": formats.appOpen.displaySeconds: wants seconds of 0 or more, not -1; it keeps its default)",
     {}},
    {"TimeAsText",
     R"({"startLatency": "soon"})",
     R"(ads sandbox settings "s.json": startLatency: wants seconds of 0 or more, not "soon"; it keeps its default)",
     {}},
    {"FlagAsText",
     R"({"formats": {"rewarded": {"watchToEnd": "yes"}}})",
     R"(ads sandbox settings "s.json": formats.rewarded.watchToEnd: wants true or false, not "yes"; it keeps its default)",
     {}},
    {"CodeNotWhole",
     R"({"formats": {"interstitial": {"showErrorCode": 1.5}}})",
     R"(ads sandbox settings "s.json": formats.interstitial.showErrorCode: wants a whole number, not 1.5; it keeps its default)",
     {}},
    {"NegativeValue",
     R"({"formats": {"banner": {"valueMicros": -3}}})",
     R"(ads sandbox settings "s.json": formats.banner.valueMicros: wants a whole number of 0 or more, not -3; it keeps its default)",
     {}},
    {"ErrorNotText",
     R"({"formats": {"banner": {"loadError": null}}})",
     R"(ads sandbox settings "s.json": formats.banner.loadError: wants a text ("" for none), not null; it keeps its default)",
     {}},
    {"MisspeltSetting",
     R"({"formats": {"banner": {"fillrate": 0}}})",
     R"(ads sandbox settings "s.json": formats.banner.fillrate: is not a setting here; it is left out)",
     {}},
    {"UnknownFormat",
     R"({"formats": {"video": {}}})",
     R"(ads sandbox settings "s.json": formats.video: is not an ad format (banner, interstitial, rewarded, appOpen); it is left out)",
     {}},
    {"FormatNotAnObject",
     R"({"formats": {"banner": 3}})",
     R"(ads sandbox settings "s.json": formats.banner: wants an object of settings, not 3; it keeps its defaults)",
     {}},
    {"BadUnitValue", R"({"units": {"ca-app-pub-1/2": {"fillRate": -0.1, "clickThrough": true}}})",
     R"(ads sandbox settings "s.json": units["ca-app-pub-1/2"].fillRate: wants a share from 0 to 1, not -0.1; it keeps its default)",
     [](AdsSandboxSettings& s) { s.units["ca-app-pub-1/2"].clickThrough = true; }},
    {"UnitOfNoFormat", R"({"units": {"u": {"format": "video"}}})",
     R"(ads sandbox settings "s.json": units["u"].format: wants banner, interstitial, rewarded or appOpen, not "video"; the unit starts from the defaults)",
     [](AdsSandboxSettings& s) { s.units["u"] = {}; }},
    {"UnknownConsentStatus",
     R"({"consent": {"status": "maybe"}})",
     R"(ads sandbox settings "s.json": consent.status: wants undetermined, not-required, required, obtained or 0 to 3, not "maybe"; it keeps its default)",
     {}},
    {"ConsentStatusOutOfRange",
     R"({"consent": {"status": 4}})",
     R"(ads sandbox settings "s.json": consent.status: wants undetermined, not-required, required, obtained or 0 to 3, not 4; it keeps its default)",
     {}},
    {"ChoiceNotAChoice",
     R"({"consent": {"choice": "not-required"}})",
     R"(ads sandbox settings "s.json": consent.choice: wants obtained or required, not "not-required"; it keeps its default)",
     {}},
    {"ProbeUrlNotWeb", R"({"network": {"probeUrl": "file:///etc/passwd", "online": false}})",
     R"(ads sandbox settings "s.json": network.probeUrl: wants an http:// or https:// address, not "file:///etc/passwd"; it keeps its default)",
     [](AdsSandboxSettings& s) { s.network.online = false; }},
    {"ProbeUrlWithoutHost",
     R"({"network": {"probeUrl": "http:///ping"}})",
     R"(ads sandbox settings "s.json": network.probeUrl: the address "http:///ping" names no host; it keeps its default)",
     {}},
    {"ProbeTimeoutZero",
     R"({"network": {"probeTimeout": 0}})",
     R"(ads sandbox settings "s.json": network.probeTimeout: wants seconds from 0.001 to 600, not 0; it keeps its default)",
     {}},
    {"UnknownTopLevelKey",
     R"({"fromats": {}})",
     R"(ads sandbox settings "s.json": fromats: is not a setting here; it is left out)",
     {}},
};

INSTANTIATE_TEST_SUITE_P(AdsSandboxFile, BadFiles, ::testing::ValuesIn(kBad),
                         [](const auto& p) { return std::string(p.param.name); });

// The file on disk as the host reads it: the accessors show the platform once the world is made, a
// given file's settings are in the sandbox, and a given file that is missing says so and changes
// nothing.
class AdsSandboxHost : public ::testing::Test {
protected:
    AdsSandboxHost() {
        // Clears what an earlier run may have left, since process ids are reused and an
        // interrupted run never reaches the destructor.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Added before a test makes its host, so errors logged while the host starts are caught as
        // well.
        rl::logger().addSink(log);
    }
    ~AdsSandboxHost() override {
        // The logger outlives the fixture, so a sink left in it would go on collecting lines from
        // later tests in the same process.
        rl::logger().removeSink(log);
        std::filesystem::remove_all(dir);
    }
    // A copy's destructor would delete the folder and remove the sink while the first object still
    // used them.
    AdsSandboxHost(const AdsSandboxHost&) = delete;
    AdsSandboxHost& operator=(const AdsSandboxHost&) = delete;

    // Saves go to the test's own folder while the content is the shipped one. An empty sandbox
    // path means that no file was given, and the host then uses the shipped file.
    app::HostOptions options(const std::filesystem::path& sandbox) const {
        app::HostOptions o;
        o.dataDir = dir / "saves";
        o.contentDir = ROUTELINE_CONTENT_DIR;
        o.adsSandbox = sandbox;
        return o;
    }
    // Keeps lines of error level only, from whatever part of the host logged them, so expecting an
    // empty list also demands that the rest of the host started without an error.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const rl::LogEntry& e : log->entries()) {
            if (e.level == rl::LogLevel::Error) {
                out.push_back(e.text);
            }
        }
        return out;
    }

    // One folder per test: CTest runs them side by side.
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                (std::string("routeline-ads-sandbox-") + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::shared_ptr<rl::CaptureSink> log = std::make_shared<rl::CaptureSink>();
};

TEST_F(AdsSandboxHost, AGivenFileSetsTheSandbox) {
    const std::filesystem::path file = dir / "sandbox.json";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the host is made.
    std::ofstream(file) << R"({"startLatency": 0, "formats": {"interstitial": {"fillRate": 0}},
        "units": {"unit-id-splash": {"format": "interstitial", "loadLatency": 3}},
        "consent": {"status": "required"}})";
    app::GameHost host(options(file));
    EXPECT_EQ(host.adNetwork(), nullptr);
    EXPECT_EQ(host.consent(), nullptr);
    EXPECT_EQ(host.analytics(), nullptr);
    EXPECT_EQ(host.remoteConfig(), nullptr);
    host.createWorld();
    // These two stop the test on null because both pointers are followed below; the others are
    // only compared.
    ASSERT_NE(host.adNetwork(), nullptr);
    ASSERT_NE(host.consent(), nullptr);
    EXPECT_NE(host.analytics(), nullptr);
    EXPECT_NE(host.remoteConfig(), nullptr);
    EXPECT_EQ(host.adNetwork()->startLatency, 0);
    EXPECT_EQ(host.adNetwork()->formatBehaviour(AdFormat::Interstitial).fillRate, 0);
    // The unit never sets a fill rate: its 0 comes from the interstitial format it names, while
    // the latency of 3 is its own.
    EXPECT_EQ(host.adNetwork()->behaviourFor(AdFormat::Interstitial, "unit-id-splash").fillRate, 0);
    EXPECT_EQ(host.adNetwork()->behaviourFor(AdFormat::Interstitial, "unit-id-splash").loadLatency, 3);
    EXPECT_EQ(host.adNetwork()->formatBehaviour(AdFormat::Rewarded), backends::AdBehaviour{});
    EXPECT_EQ(host.consent()->behaviour.status, ConsentStatus::Required);
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(AdsSandboxHost, AGivenFileThatIsNotThereOrNotAFileIsAnErrorTheDefaultFileIsNot) {
    struct Case {
        const char* name;
        std::filesystem::path file;
        // Holds only the end of the line, from the quote that closes the path, because the path is
        // known only at run time.
        const char* error; // empty: none
    };
    const Case cases[] = {
        {"missing", dir / "absent.json", "\": there is no such file; the sandbox keeps its defaults"},
        {"a folder", dir, "\": the file can't be read; the sandbox keeps its defaults"},
        {"the shipped one", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round must start with an empty log; otherwise the error of the missing file would
        // still be there for the folder, giving two lines where one is expected.
        log->clear();
        app::GameHost host(options(c.file));
        host.createWorld();
        EXPECT_EQ(host.adNetwork()->formatBehaviour(AdFormat::Banner), backends::AdBehaviour{});
        EXPECT_EQ(host.consent()->behaviour, backends::ConsentBehaviour{});
        const std::vector<std::string> e = errors();
        // Looks at the first character, which is the terminating zero when no error is expected.
        if (*c.error) {
            ASSERT_EQ(e.size(), 1u);
            EXPECT_EQ(e[0], "ads sandbox settings \"" + c.file.string() + c.error);
        } else {
            EXPECT_EQ(e, std::vector<std::string>{});
        }
    }
}

} // namespace

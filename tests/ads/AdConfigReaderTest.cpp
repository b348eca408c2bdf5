/*
 * Checks how readAdConfig turns JSON text into a Root and what it logs on the way. Four of the six
 * tests start from the shipped document, as it stands or with an edit made to its parsed form, and
 * a table of units reads the results back. The captured log separates silent defaults from
 * reported ones: absent, unknown or differently cased keys log no error, a wrong type costs one
 * error and one field or record, and text that is no JSON object gives no result at all.
 */
#include "ads/AdConfigReader.h"

#include "rl/Log.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using game::AdUnit;
using game::Root;

// The document the game ships for offline runs: the text under "Ads_Handler_V_28".
std::string shippedDocument() {
    // A file that can't be opened leaves the text empty, and parse() then throws, so the test
    // fails here and not in a later comparison.
    std::ifstream in(std::string(ROUTELINE_CONTENT_DIR) + "/config/remote_config.json");
    std::stringstream text;
    text << in.rdbuf();
    // The value under this key is itself JSON held in a string, so one parse gives the text for
    // the reader, which still has to be parsed in its turn.
    return nlohmann::json::parse(text.str()).at("Ads_Handler_V_28").get<std::string>();
}

// Every unit record by its key, so that one table covers the eleven of them.
struct UnitCase {
    // Used only as the trace label that tells which unit a failed check belongs to.
    const char* key;
    // Returns a reference into the Root it is given, so that Root must outlive the use of the
    // result.
    const AdUnit& (*unit)(const Root&);
    const char* id;
    bool enabled;
};

// Returns by reference on purpose: the accessors in the table below pass on references to members
// of this record, which would dangle if it were a copy.
const auto& ads(const Root& r) {
    return r.monetization.admob.ads;
}

// The expected ids and flags are those of the shipped document. Interstitial_Pause is the single
// unit that is off, so a reader that took every unit as on would fail.
const UnitCase kUnits[] = {
    {"Banner_Adaptive_Home",
     [](const Root& r) -> const AdUnit& { return ads(r).Banner_Ads.Banner_Adaptive_Home; },
     "unit-id-banner-home", true},
    {"Banner_Adaptive_GamePlay",
     [](const Root& r) -> const AdUnit& { return ads(r).Banner_Ads.Banner_Adaptive_GamePlay; },
     "unit-id-banner-gameplay", true},
    {"Banner_React_All", [](const Root& r) -> const AdUnit& { return ads(r).Banner_Ads.Banner_React_All; },
     "unit-id-rectangle", true},
    {"Interstitial_Splash",
     [](const Root& r) -> const AdUnit& { return ads(r).Interstitial_Ads.Interstitial_Splash; },
     "unit-id-splash", true},
    {"Interstitial_Home_Drive_Button",
     [](const Root& r) -> const AdUnit& { return ads(r).Interstitial_Ads.Interstitial_Home_Drive_Button; },
     "unit-id-home-drive", true},
    {"Interstitial_Level_Complete",
     [](const Root& r) -> const AdUnit& { return ads(r).Interstitial_Ads.Interstitial_Level_Complete; },
     "unit-id-level-complete", true},
    {"Interstitial_Pause",
     [](const Root& r) -> const AdUnit& { return ads(r).Interstitial_Ads.Interstitial_Pause; },
     "unit-id-pause", false},
    {"Interstitial_Select_Level_or_Environment",
     [](const Root& r) -> const AdUnit& {
         return ads(r).Interstitial_Ads.Interstitial_Select_Level_or_Environment;
     },
     "unit-id-select", true},
    {"Interstitial_Welcom_Back_Resume",
     [](const Root& r) -> const AdUnit& { return ads(r).Interstitial_Ads.Interstitial_Welcom_Back_Resume; },
     "unit-id-welcome-back", true},
    {"Rewarded_Level_Unlock",
     [](const Root& r) -> const AdUnit& { return ads(r).Rewarded_Ads.Rewarded_Level_Unlock; },
     "unit-id-level-unlock", true},
    {"Rewarded_Get_Coins_500",
     [](const Root& r) -> const AdUnit& { return ads(r).Rewarded_Ads.Rewarded_Get_Coins_500; },
     "unit-id-coins", true},
};

// GoogleTest builds a new fixture for each test, so each starts with an empty log. The sink is on
// the logger only while the fixture lives, which keeps one test's entries out of the next.
class AdConfigRead : public ::testing::Test {
protected:
    AdConfigRead() { rl::logger().addSink(log); }
    ~AdConfigRead() override { rl::logger().removeSink(log); }
    // A copy would share the sink and take it off the logger when destroyed, while the first
    // fixture still needs it.
    AdConfigRead(const AdConfigRead&) = delete;
    AdConfigRead& operator=(const AdConfigRead&) = delete;

    // Counts entries at Error level only; a warning or an information line doesn't change the
    // result.
    std::size_t errors() const {
        std::size_t n = 0;
        for (const auto& e : log->entries()) {
            n += e.level == rl::LogLevel::Error ? 1u : 0u;
        }
        return n;
    }

    // The shipped document with one change made to it.
    static std::string edited(void (*edit)(nlohmann::json&)) {
        // The change is made on the parsed form and written back as text, so the reader still does
        // its own parsing. The edit is a plain function pointer, so a lambda passed here can't
        // capture anything.
        nlohmann::json doc = nlohmann::json::parse(shippedDocument());
        edit(doc);
        return doc.dump();
    }

    // Initialised before the constructor body runs, which needs it to register the sink.
    std::shared_ptr<rl::CaptureSink> log = std::make_shared<rl::CaptureSink>();
};

TEST_F(AdConfigRead, TheShippedDocumentIsReadFieldByField) {
    const std::optional<Root> root = game::readAdConfig(shippedDocument(), "Ads_Handler_V_28");
    ASSERT_TRUE(root);
    // The timer is text in the document and stays text in the record.
    EXPECT_EQ(root->monetization.splash_loading_timer, "5");
    EXPECT_TRUE(root->monetization.admob.enabled);
    for (const UnitCase& c : kUnits) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.unit(*root).ad_unit_id, c.id);
        EXPECT_EQ(c.unit(*root).enabled, c.enabled);
    }
    EXPECT_EQ(errors(), 0u);
}

TEST_F(AdConfigRead, EveryEnabledFalseIsReadAsOffWithTheUnitsKept) {
    const std::string text = edited([](nlohmann::json& doc) {
        auto& admob = doc["monetization"]["admob"];
        admob["enabled"] = false;
        // Goes through whatever formats and units the document holds, so no unit has to be named
        // here.
        for (auto& format : admob["ads"]) {
            for (auto& unit : format) {
                unit["enabled"] = false;
            }
        }
    });
    const std::optional<Root> root = game::readAdConfig(text, "Ads_Handler_V_28");
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->monetization.admob.enabled);
    for (const UnitCase& c : kUnits) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(c.unit(*root).enabled);
        // The id is checked as well, since a unit that was dropped would also read as off.
        EXPECT_EQ(c.unit(*root).ad_unit_id, c.id);
    }
}

// A key that differs in case from the record's field is not that field: the field keeps its default
// and its neighbours are still read.
TEST_F(AdConfigRead, KeysThatDifferInCaseAreIgnored) {
    // One renaming and the test of what must be left: kept returns true when the renamed fields
    // are at their defaults and the others were read.
    struct Case {
        const char* name;
        void (*edit)(nlohmann::json&);
        bool (*kept)(const Root&);
    };
    const Case cases[] = {
        {"Monetization",
         [](nlohmann::json& d) {
             // Copying and then erasing renames the key, so the value is still in the document,
             // but under a name the reader must not accept.
             d["Monetization"] = d["monetization"];
             d.erase("monetization");
         },
         [](const Root& r) {
             // With the top record gone everything below it is at its default, so admob reads as
             // off although the document has it on.
             return r.monetization.splash_loading_timer.empty() && !r.monetization.admob.enabled;
         }},
        {"Splash_Loading_Timer",
         [](nlohmann::json& d) {
             auto& m = d["monetization"];
             m["Splash_Loading_Timer"] = m["splash_loading_timer"];
             m.erase("splash_loading_timer");
         },
         [](const Root& r) {
             return r.monetization.splash_loading_timer.empty() && r.monetization.admob.enabled;
         }},
        {"Interstitial_Level_Completed and banner_ads",
         [](nlohmann::json& d) {
             auto& a = d["monetization"]["admob"]["ads"];
             a["banner_ads"] = a["Banner_Ads"];
             a.erase("Banner_Ads");
             auto& i = a["Interstitial_Ads"];
             i["Interstitial_Level_Completed"] = i["Interstitial_Level_Complete"];
             i.erase("Interstitial_Level_Complete");
         },
         [](const Root& r) {
             const auto& a = ads(r);
             // The whole banner record and one interstitial are lost, while Interstitial_Pause,
             // next to the renamed unit, still has its id.
             return a.Banner_Ads.Banner_Adaptive_Home.ad_unit_id.empty() &&
                    a.Interstitial_Ads.Interstitial_Level_Complete.ad_unit_id.empty() &&
                    a.Interstitial_Ads.Interstitial_Pause.ad_unit_id == "unit-id-pause";
         }},
        {"Enabled and AD_UNIT_ID",
         [](nlohmann::json& d) {
             auto& u = d["monetization"]["admob"]["ads"]["Rewarded_Ads"]["Rewarded_Get_Coins_500"];
             // Replaces the unit with an object that has only the two miscased keys, so neither
             // field can be filled from it.
             u = {{"Enabled", true}, {"AD_UNIT_ID", "x"}};
         },
         [](const Root& r) {
             const auto& u = ads(r).Rewarded_Ads.Rewarded_Get_Coins_500;
             return !u.enabled && u.ad_unit_id.empty() && ads(r).Rewarded_Ads.Rewarded_Level_Unlock.enabled;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Root> root = game::readAdConfig(edited(c.edit), "Ads_Handler_V_28");
        ASSERT_TRUE(root);
        EXPECT_TRUE(c.kept(*root));
    }
    // The log isn't cleared between cases, so this covers all four: an unknown key is no error.
    EXPECT_EQ(errors(), 0u);
}

TEST_F(AdConfigRead, MissingAndUnknownKeysLeaveDefaults) {
    // Leaves out the timer, the admob flag and the units, and adds one unknown key inside a record
    // and one at the top.
    const std::optional<Root> root =
        game::readAdConfig(R"({"monetization":{"admob":{"ads":{}}, "extra": 1}, "other": [1,2]})", "doc");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->monetization.splash_loading_timer, "");
    for (const UnitCase& c : kUnits) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.unit(*root).ad_unit_id, "");
        EXPECT_FALSE(c.unit(*root).enabled);
    }
    EXPECT_EQ(errors(), 0u);
}

// A value of the wrong type keeps that field's default, with one error naming it; the rest is read.
TEST_F(AdConfigRead, AWrongTypedFieldKeepsItsDefaultWithOneErrorNamingIt) {
    // As in the case test above, with the dotted path that the error must contain.
    struct Case {
        const char* name;
        void (*edit)(nlohmann::json&);
        bool (*kept)(const Root&);
        const char* named;
    };
    const Case cases[] = {
        {"timer as a number", [](nlohmann::json& d) { d["monetization"]["splash_loading_timer"] = 5; },
         [](const Root& r) { return r.monetization.splash_loading_timer.empty(); },
         "monetization.splash_loading_timer"},
        {"enabled as text",
         [](nlohmann::json& d) {
             // Text that spells a boolean isn't converted: the flag stays off, while the id of the
             // same unit is still read.
             d["monetization"]["admob"]["ads"]["Interstitial_Ads"]["Interstitial_Splash"]["enabled"] = "true";
         },
         [](const Root& r) {
             const auto& u = ads(r).Interstitial_Ads.Interstitial_Splash;
             return !u.enabled && u.ad_unit_id == "unit-id-splash";
         },
         "monetization.admob.ads.Interstitial_Ads.Interstitial_Splash.enabled"},
        {"unit id as null",
         [](nlohmann::json& d) {
             // An explicit null counts as a wrong type and is reported, unlike a missing key,
             // which is silent.
             d["monetization"]["admob"]["ads"]["Banner_Ads"]["Banner_React_All"]["ad_unit_id"] = nullptr;
         },
         [](const Root& r) {
             const auto& u = ads(r).Banner_Ads.Banner_React_All;
             return u.ad_unit_id.empty() && u.enabled;
         },
         "monetization.admob.ads.Banner_Ads.Banner_React_All.ad_unit_id"},
        {"a record as a list",
         [](nlohmann::json& d) {
             // The braces make a JSON array here. The record is reported once under its own path,
             // not once for each unit or field below it.
             d["monetization"]["admob"]["ads"]["Rewarded_Ads"] = {1, 2};
         },
         [](const Root& r) {
             return ads(r).Rewarded_Ads.Rewarded_Level_Unlock.ad_unit_id.empty() &&
                    ads(r).Banner_Ads.Banner_Adaptive_Home.enabled;
         },
         "monetization.admob.ads.Rewarded_Ads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the count of one below belongs to this case alone.
        log->clear();
        const std::optional<Root> root = game::readAdConfig(edited(c.edit), "Ads_Handler_V_28");
        ASSERT_TRUE(root);
        EXPECT_TRUE(c.kept(*root));
        // Must stop the test when it fails, because back() on the next line needs an entry.
        ASSERT_EQ(errors(), 1u);
        EXPECT_NE(log->entries().back().text.find(c.named), std::string::npos) << log->entries().back().text;
    }
}

TEST_F(AdConfigRead, ATextThatIsNotAJsonObjectIsRefusedWithOneError) {
    // Covers empty text, plain words and a cut-off object, which don't parse, and then a list, a
    // string, null and a number, which parse but aren't objects.
    for (const char* text : {"", "not json", "{\"monetization\": ", "[1, 2]", "\"text\"", "null", "42"}) {
        SCOPED_TRACE(text);
        log->clear();
        EXPECT_FALSE(game::readAdConfig(text, "Ads_Handler_V_28"));
        ASSERT_EQ(errors(), 1u);
        // The error must name the document, which the reader knows only from its second argument.
        EXPECT_NE(log->entries().back().text.find("Ads_Handler_V_28"), std::string::npos);
    }
}

} // namespace

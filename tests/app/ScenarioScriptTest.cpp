#include "scenario/ScenarioScript.h"

#include <gtest/gtest.h>

namespace {

struct BadScript {
    const char* name;
    const char* text;
    const char* error; // the first error, as "file:line: message"
};

// Cases show by name in test listings.
void PrintTo(const BadScript& c, std::ostream* os) {
    *os << c.name;
}

class BadScripts : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScripts, AreRefusedWithTheLineAndTheReason) {
    std::vector<app::ScriptError> errors;
    app::parseScenario("s.scn", GetParam().text, errors);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().format(), GetParam().error);
}

const BadScript kBad[] = {
    {"UnknownCommand", "start\njump 3\n", "s.scn:2: unknown command 'jump'"},
    {"NoStart", "seed 3\n", "s.scn:1: the script never starts the game ('start' or 'start SCENE')"},
    {"ActionBeforeStart", "tap Play\nstart\n", "s.scn:1: 'tap' needs the game started first ('start')"},
    {"SetupAfterStart", "start\nseed 4\n", "s.scn:2: 'seed' belongs before 'start'"},
    {"StartTwice", "start\nstart MainMenu\n", "s.scn:2: the game is started once"},
    {"SeedNotANumber", "seed x\nstart\n", "s.scn:1: seed takes a whole number, not 'x'"},
    {"BadFrameTime", "frame-time 0\nstart\n",
     "s.scn:1: frame-time takes seconds greater than 0, such as 0.02 or 1/60, not '0'"},
    {"UnclosedQuote", "start\nexpect log \"half\n", "s.scn:2: a quote is not closed"},
    {"WrongWordCount", "start\ntap\n", "s.scn:2: 'tap' takes 1 word(s)"},
    {"BadWait", "start\nwait soon\n", "s.scn:2: wait takes a number of seconds or frames, not 'soon'"},
    {"BadCall", "start\ncall Menu\n",
     "s.scn:2: call takes Class.operation(argument), such as call MenuManager.SelectLevel(3)"},
    {"UnknownExpectation", "start\nexpect weather sunny\n", "s.scn:2: unknown expectation 'weather'"},
    {"KeyWithoutType", "start\nexpect key cash 5\n",
     "s.scn:2: expect key KEY takes int, float, string, missing or present"},
    {"KeyNotANumber", "start\nexpect key cash int many\n", "s.scn:2: expect key: 'many' is not a number"},
    {"KeyDirection", "start\nkey LeftShift sideways\n", "s.scn:2: key takes a key name and 'down' or 'up'"},
    {"NetworkKind", "network cable\nstart\n", "s.scn:1: network takes off, wifi or mobile, not 'cable'"},
    {"AdFormat", "ads video fill 1\nstart\n",
     "s.scn:1: ads takes an ad format (banner, interstitial, rewarded, app-open), not 'video'"},
    {"AdSetting", "start\nads banner speed 3\n",
     "s.scn:2: ads: no ad setting 'speed' (fill, latency, load-error, load-error-code, show-error, "
     "show-error-code, display, watch, early-close, click, value)"},
    {"FillAboveOne", "ads interstitial fill 1.5\nstart\n",
     "s.scn:1: ads: fill takes a share from 0 to 1, not '1.5'"},
    {"NegativeLatency", "ads rewarded latency -1\nstart\n",
     "s.scn:1: ads: latency takes seconds of 0 or more, not '-1'"},
    {"WatchNotAFlag", "ads rewarded watch maybe\nstart\n",
     "s.scn:1: ads: watch takes true or false, not 'maybe'"},
    {"UnitWithoutFormat", "ads-unit ca-app-pub-1/2 fill 0 x\nstart\n",
     "s.scn:1: ads-unit takes an ad format (banner, interstitial, rewarded, app-open), not 'ca-app-pub-1/2'"},
    {"UnitWordCount", "ads-unit interstitial fill 0\nstart\n", "s.scn:1: 'ads-unit' takes 4 word(s)"},
    {"UnitSetting", "ads-unit app-open u early-close soon\nstart\n",
     "s.scn:1: ads-unit: early-close takes seconds of 0 or more, not 'soon'"},
    {"ConsentStatus", "consent status maybe\nstart\n",
     "s.scn:1: consent: status takes undetermined, not-required, required, obtained or 0 to 3, not 'maybe'"},
    {"ConsentChoice", "consent choice not-required\nstart\n",
     "s.scn:1: consent: choice takes obtained or required, not 'not-required'"},
    {"ConsentSetting", "consent colour red\nstart\n",
     "s.scn:1: consent: no consent setting 'colour' (status, latency, update-error, update-error-code, "
     "form-error, form-error-code, form-seconds, choice)"},
    {"ServicesCheck", "services-check broken\nstart\n",
     "s.scn:1: services-check takes available, unavailable or error \"TEXT\""},
    {"ServicesErrorWithoutText", "services-check error\nstart\n",
     "s.scn:1: services-check takes available, unavailable or error \"TEXT\""},
    {"RemoteConfigAfterStart", "start\nremote-config cfg.json\n",
     "s.scn:2: 'remote-config' belongs before 'start'"},
    {"AdsFileAfterStart", "start\nads-file sandbox.json\n", "s.scn:2: 'ads-file' belongs before 'start'"},
    {"StallBeforeStart", "stall 1\nstart\n", "s.scn:1: 'stall' needs the game started first ('start')"},
    {"NegativeStall", "start\nstall -2\n", "s.scn:2: stall takes real seconds of 0 or more, not '-2'"},
    {"ShownBanner", "start\nexpect shown banner 1\n",
     "s.scn:2: expect shown takes a full-screen format (interstitial, rewarded, app-open), not 'banner'"},
    {"ShownNotACount", "start\nexpect shown rewarded -1\n", "s.scn:2: expect shown takes a count, not '-1'"},
    {"RewardsNotACount", "start\nexpect rewarded-earned one\n",
     "s.scn:2: expect rewarded-earned takes a count, not 'one'"},
    {"FullscreenWord", "start\nexpect fullscreen open\n", "s.scn:2: expect fullscreen up|down"},
    {"BannerState", "start\nexpect banner unit-id-home shown\n",
     "s.scn:2: expect banner UNIT_ID visible|hidden|absent"},
    {"BannersNotACount", "start\nexpect banners unit-id-home 1.5\n",
     "s.scn:2: expect banners takes a count, not '1.5'"},
    {"ConsentFormsWords", "start\nexpect consent-forms\n",
     "s.scn:2: expect consent-forms: wrong number of words"},
};

INSTANTIATE_TEST_SUITE_P(Scenario, BadScripts, ::testing::ValuesIn(kBad),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ScenarioScript, AGoodScriptKeepsItsStepsWithLinesAndQuotedWords) {
    std::vector<app::ScriptError> errors;
    const auto script = app::parseScenario("ok.scn",
                                           "# a comment\n"
                                           "seed 7\n"
                                           "set-string time \"Day time\"\n"
                                           "\n"
                                           "start MainMenu\n"
                                           "call MenuManager.SelectTime(\"Day time\")\n"
                                           "wait 10 frames\n"
                                           "expect log \"say \\\"hi\\\"\"\n",
                                           errors);
    ASSERT_TRUE(errors.empty()) << errors.front().format();
    ASSERT_EQ(script.steps.size(), 6u);
    EXPECT_EQ(script.steps[1].args[1], "Day time");
    EXPECT_EQ(script.steps[2].line, 5);
    EXPECT_EQ(script.steps[3].args[0], "MenuManager.SelectTime(Day time)");
    EXPECT_EQ(script.steps[5].args[1], "say \"hi\"");
}

// The platform's settings may come before the start (they apply when the world is made) or later;
// error texts may be empty ("" for none).
TEST(ScenarioScript, PlatformSettingsAreTakenBeforeAndAfterTheStart) {
    std::vector<app::ScriptError> errors;
    const auto script = app::parseScenario("ok.scn",
                                           "remote-config http://127.0.0.1:1/config\n"
                                           "ads-file sandbox.json\n"
                                           "network off\n"
                                           "ads interstitial load-error \"No network\"\n"
                                           "ads-unit rewarded ca-app-pub-1/2 watch false\n"
                                           "consent status 2\n"
                                           "services-check error \"no services\"\n"
                                           "start\n"
                                           "network mobile\n"
                                           "ads banner load-error \"\"\n"
                                           "consent form-seconds 0\n"
                                           "services-check unavailable\n"
                                           "stall 0.5\n"
                                           "expect shown app-open 0\n"
                                           "expect banner ca-app-pub-1/2 absent\n"
                                           "expect banners ca-app-pub-1/2 0\n"
                                           "expect fullscreen down\n"
                                           "expect rewarded-earned 0\n"
                                           "expect consent-forms 0\n",
                                           errors);
    ASSERT_TRUE(errors.empty()) << errors.front().format();
    ASSERT_EQ(script.steps.size(), 19u);
    EXPECT_EQ(script.steps[3].args[2], "No network");
    EXPECT_EQ(script.steps[9].args[2], "");
}

TEST(ScenarioScript, EveryErrorOfAScriptIsReportedAtOnce) {
    std::vector<app::ScriptError> errors;
    app::parseScenario("s.scn", "start\njump\nhop\nexpect weather\n", errors);
    EXPECT_EQ(errors.size(), 3u);
}

} // namespace

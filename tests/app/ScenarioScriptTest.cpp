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

TEST(ScenarioScript, EveryErrorOfAScriptIsReportedAtOnce) {
    std::vector<app::ScriptError> errors;
    app::parseScenario("s.scn", "start\njump\nhop\nexpect weather\n", errors);
    EXPECT_EQ(errors.size(), 3u);
}

} // namespace

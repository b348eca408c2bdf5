/*
 * Tests the parser of scenario scripts on text alone; the tests themselves start no game. A table
 * of faulty scripts fixes the first error of each, word for word, with file and line. The other
 * tests take correct scripts and check the resulting steps: how many there are, which line each
 * came from, and how its words were split and unquoted. Errors are gathered in a list passed in by
 * the caller, which stays empty for a good script, so each test starts with a fresh list and looks
 * at it before using the steps.
 */
#include "scenario/ScenarioScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// A script and the first error it must give. The line number in the error counts from 1 over the
// lines of the text, so adding a line in front of the faulty one means changing the expected
// message too.
struct BadScript {
    const char* name;
    const char* text;
    const char* error; // the first error, as "file:line: message"
};

// Cases show by name in test listings.
void PrintTo(const BadScript& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state; it exists so that the test body can run once for each row of the table.
class BadScripts : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScripts, AreRefusedWithTheLineAndTheReason) {
    std::vector<app::ScriptError> errors;
    // The name passed here is only a label for the messages, since the text comes from the row;
    // the expected errors start with the same "s.scn". The returned script is dropped, as only the
    // errors matter here.
    app::parseScenario("s.scn", GetParam().text, errors);
    // Has to stop the test on failure, because taking the front of an empty list below is
    // undefined.
    ASSERT_FALSE(errors.empty());
    // A message that lists what there is is checked up to the list.
    const std::string want = GetParam().error;
    // An expected text that ends in an open bracket marks a message that goes on with a list of
    // the known names. Only the part up to and including the bracket is compared, so registering
    // another reading doesn't break the row. The UnknownReading row uses this: it ends in "no
    // reading 'weather' (". Expected texts must not be empty, as their last character is read
    // here.
    if (want.back() == '(') {
        // Cutting a message that is shorter than the expected text returns the message whole, so
        // the comparison fails normally instead of throwing.
        EXPECT_EQ(errors.front().format().substr(0, want.size()), want);
    } else {
        // Everything else is compared in full, so changing the wording of a message means changing
        // its row.
        EXPECT_EQ(errors.front().format(), want);
    }
}

// Many number rows sit just outside a limit: 3601 against 3600 seconds, and 2147483648, one more
// than a 32-bit integer holds. 1e39 is a valid double but beyond the largest float, about 3.4e38,
// while 1e400 exceeds even a double and gets its own wording. Since only the first error is
// compared, a setup command needs a valid "start" after it and an action needs one before it;
// otherwise the row might meet a different complaint first.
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
    // Numbers: finite, within their type's range, waits bounded, the word named.
    {"WaitForEver", "start\nwait inf\n",
     "s.scn:2: wait takes seconds from 0 to 3600: 'inf' is not a finite number"},
    {"WaitNotANumber", "start\nwait nan\n",
     "s.scn:2: wait takes seconds from 0 to 3600: 'nan' is not a finite number"},
    {"WaitTooLarge", "start\nwait 1e400\n",
     "s.scn:2: wait takes seconds from 0 to 3600: '1e400' is too large for a number"},
    {"WaitTooLong", "start\nwait 3601s\n",
     "s.scn:2: wait takes seconds from 0 to 3600: '3601' is out of range (0 to 3600)"},
    {"WaitTooManyFrames", "start\nwait 99999999999999 frames\n",
     "s.scn:2: wait takes a whole number of frames from 0 to 216000: '99999999999999' is out of range (0 to "
     "216000)"},
    {"WaitPartFrames", "start\nwait 2.5 frames\n",
     "s.scn:2: wait takes a whole number of frames from 0 to 216000: '2.5' is not a whole number"},
    {"AxisNotFinite", "start\naxis Vertical nan\n",
     "s.scn:2: axis takes a number from -1 to 1: 'nan' is not a finite number"},
    {"AxisOutOfRange", "start\naxis Vertical 2\n",
     "s.scn:2: axis takes a number from -1 to 1: '2' is out of range (-1 to 1)"},
    {"SetIntOverflow", "set-int k 2147483648\nstart\n",
     "s.scn:1: set-int takes a whole number: '2147483648' is out of range (-2147483648 to 2147483647)"},
    {"SetIntPart", "set-int k 1.5\nstart\n",
     "s.scn:1: set-int takes a whole number: '1.5' is not a whole number"},
    {"SetFloatTooLarge", "set-float k 1e39\nstart\n",
     "s.scn:1: set-float: '1e39' is out of range (-3.402823466e+38 to 3.402823466e+38)"},
    {"SetFloatHex", "set-float k 0x10\nstart\n", "s.scn:1: set-float: '0x10' is not a number"},
    {"MemoryTooLarge", "memory 1e400\nstart\n",
     "s.scn:1: memory takes megabytes, a whole number: '1e400' is not a whole number"},
    {"SeedTooLarge", "seed 99999999999999999999\nstart\n",
     "s.scn:1: seed: '99999999999999999999' is out of range (0 to 9223372036854775807)"},
    {"FrameTimeTooLong", "frame-time 5\nstart\n",
     "s.scn:1: frame-time: '5' is out of range (0.0001 to 1 second)"},
    {"StallForEver", "start\nstall inf\n",
     "s.scn:2: stall takes real seconds from 0 to 300: 'inf' is not a finite number"},
    {"TimescaleNan", "start\ntimescale nan\n",
     "s.scn:2: timescale takes a number from 0 to 100: 'nan' is not a finite number"},
    {"KeyFloatNan", "start\nexpect key k float nan\n", "s.scn:2: expect key: 'nan' is not a finite number"},
    {"KeyIntOverflow", "start\nexpect key k int 2147483648\n",
     "s.scn:2: expect key: '2147483648' is out of range (-2147483648 to 2147483647)"},
    {"CallIntOverflow", "start\ncall MenuManager.SelectLevel(99999999999)\n",
     "s.scn:2: MenuManager.SelectLevel: '99999999999' is out of range (-2147483648 to 2147483647)"},
    {"LogCountNegative", "start\nexpect log-count \"x\" -1\n",
     "s.scn:2: expect log-count \"TEXT\" takes a whole number of lines"},
    {"WaitUntilForEver", "start\nwait-until Panel active inf\n",
     "s.scn:2: wait-until ends with its time-out, seconds from 0 to 3600: 'inf' is not a finite number"},
    {"CompareNan", "start\nexpect field Bus Rigidbody.mass < nan\n",
     "s.scn:2: expect field Rigidbody.mass: 'nan' is not a finite number"},
    // Names: checked against the game's classes, fields and operations before the run.
    {"MisspeltClass", "start\ncall MenuManagr.SelectLevel(3)\n", "s.scn:2: no component class MenuManagr"},
    {"MisspeltField", "start\nexpect field Menu MenuManager.LevelNm 3\n",
     "s.scn:2: expect field: MenuManager has no field LevelNm"},
    {"MisspeltFieldClass", "start\nexpect field Menu MenuManagr.LevelNum 3\n",
     "s.scn:2: expect field: no component class MenuManagr"},
    {"MisspeltStatic", "start\nexpect static MenuManager.LevelNm 3\n",
     "s.scn:2: no process-wide field MenuManager.LevelNm"},
    {"MisspeltStaticSet", "static MenuManager.LevelNm 3\nstart\n",
     "s.scn:1: no process-wide field MenuManager.LevelNm"},
    {"StaticValue", "static MenuManager.LevelNum many\nstart\n",
     "s.scn:1: MenuManager.LevelNum: 'many' is not a number"},
    {"MisspeltInstanceField", "start\nexpect instance LevelsPanel._statu ride\n",
     "s.scn:2: expect instance: LevelsPanel has no field _statu"},
    {"MisspeltEnumMember", "start\nexpect instance LevelsPanel._status rid\n",
     "s.scn:2: expect instance LevelsPanel._status: 'rid' is not one of ride, unlock, none"},
    {"NoLiveInstance", "start\nexpect instance Slider.value 1\n",
     "s.scn:2: Slider has no live-instance reference"},
    {"MisspeltEnabledClass", "start\nexpect enabled Menu MenuManagr true\n",
     "s.scn:2: no component class MenuManagr"},
    {"CallArgumentKind", "start\ncall MenuManager.SelectLevel(\"three\")\n",
     "s.scn:2: MenuManager.SelectLevel: 'three' is not a number"},
    {"CallNoArgument", "start\ncall MenuManager.MoreGames(3)\n",
     "s.scn:2: MenuManager.MoreGames: this operation takes no argument, not '3'"},
    {"SetActiveWithoutObject", "start\ncall GameObject.SetActive(true)\n",
     "s.scn:2: call GameObject.SetActive names its object: call OBJECT:GameObject.SetActive(true)"},
    {"VectorPart", "start\nexpect field Bus Transform.position.w 1\n",
     "s.scn:2: expect field: a vector has x, y, z and magnitude, not 'w'"},
    {"OrderOnEnum", "start\nexpect instance LevelsPanel._status > 1\n",
     "s.scn:2: expect instance LevelsPanel._status: an enumeration can't be compared by size; compare a "
     "number (a "
     "vector's x, y, z or magnitude, a list's count)"},
    {"BetweenOrder", "start\nexpect field Bus Rigidbody.mass between 5 1\n",
     "s.scn:2: expect field Rigidbody.mass: between A B takes the smaller number first"},
    {"ReadOnlyField", "start\nset-field Bus Transform.lossyScale 1,1,1\n",
     "s.scn:2: set-field: Transform.lossyScale can only be read"},
    {"SetFieldValue", "start\nset-field Bus Rigidbody.mass heavy\n",
     "s.scn:2: set-field: Rigidbody.mass: 'heavy' is not a number"},
    {"PlaceVector", "start\nplace Bus 1,2\n", "s.scn:2: place: '1,2' is not x,y,z"},
    {"UnknownReading", "start\nexpect value weather sunny\n",
     "s.scn:2: expect value: no reading 'weather' ("},
    {"ContentAfterStart", "start\ncontent ../content\n", "s.scn:2: 'content' belongs before 'start'"},
    {"MisspeltWaitUntil", "start\nwait-until field Bus Rigidbdy.mass > 1 5\n",
     "s.scn:2: wait-until: expect field: no component class Rigidbdy"},
};

// The lambda names each test after its row instead of its index, so a row can be run alone by
// name. The names have to be unique and contain letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Scenario, BadScripts, ::testing::ValuesIn(kBad),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ScenarioScript, AGoodScriptKeepsItsStepsWithLinesAndQuotedWords) {
    std::vector<app::ScriptError> errors;
    // The script has eight lines. The backslashes in the last one are doubled for C++; the parser
    // sees expect log "say \"hi\"", a quoted word with escaped quotes inside it.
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
    // The message after the assertion is built only when the assertion fails, so the front of the
    // list is never read while the list is empty.
    ASSERT_TRUE(errors.empty()) << errors.front().format();
    // Eight lines give six steps, because the comment and the blank line produce none. The
    // assertion is fatal since the steps are indexed below.
    ASSERT_EQ(script.steps.size(), 6u);
    // Arguments don't include the command: for set-string the first is the key, time, and the
    // second is the value, kept as one word with its space and without its quotes.
    EXPECT_EQ(script.steps[1].args[1], "Day time");
    // The start is the third step but stands on the fifth line: comment 1, seed 2, set-string 3,
    // blank 4, start 5. Steps therefore have to carry the line of the source text, not their own
    // position, or a later failure would point at the wrong place.
    EXPECT_EQ(script.steps[2].line, 5);
    // Quotes may open in the middle of a word. They keep the space from splitting the call in two
    // and are then removed, so the whole call arrives as a single argument.
    EXPECT_EQ(script.steps[3].args[0], "MenuManager.SelectTime(Day time)");
    // The first argument is the word log, so the text looked for is the second. An escaped quote
    // stays in the word as a plain quote and doesn't close it.
    EXPECT_EQ(script.steps[5].args[1], "say \"hi\"");
}

// The platform's settings may come before the start (they apply when the world is made) or later;
// error texts may be empty ("" for none).
TEST(ScenarioScript, PlatformSettingsAreTakenBeforeAndAfterTheStart) {
    std::vector<app::ScriptError> errors;
    // The first seven lines come before the start and the other eleven after it. network, ads,
    // consent and services-check each appear on both sides, so a parser that tied any of them to
    // one side of the start would report an error here.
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
    // There is one step for each of the 19 lines, the start being the eighth. The assertion has to
    // be fatal because step 9 is read below.
    ASSERT_EQ(script.steps.size(), 19u);
    // The fourth step is the interstitial line: format, setting, then the quoted text as one
    // argument in third place.
    EXPECT_EQ(script.steps[3].args[2], "No network");
    // The tenth step is the banner line. Its empty quotes must still produce a third argument, an
    // empty one; if the word were dropped, the line would be short of a value and the setting
    // could not be cleared.
    EXPECT_EQ(script.steps[9].args[2], "");
}

TEST(ScenarioScript, EveryErrorOfAScriptIsReportedAtOnce) {
    std::vector<app::ScriptError> errors;
    // Three faulty lines follow a good start: two unknown commands and one expectation that is
    // unknown. The parser has to go on after each error, so that someone fixing a script sees them
    // all in one go rather than one for each attempt.
    app::parseScenario("s.scn", "start\njump\nhop\nexpect weather\n", errors);
    EXPECT_EQ(errors.size(), 3u);
}

// A misspelt name is found before the run, wherever it stands: an earlier expectation that would
// fail does not hide it.
TEST(ScenarioScript, MisspeltNamesAreFoundBeforeTheRun) {
    std::vector<app::ScriptError> errors;
    app::parseScenario("s.scn",
                       "start MainMenu\n"
                       "expect key never int 1\n"
                       "call MenuManager.SelectLevl(3)\n"
                       "expect field Menu MenuManager.LevelNm 3\n"
                       "expect static MenuManager.LevelNm 3\n"
                       "expect instance LevelsPanel._status rid\n",
                       errors);
    // Fatal, because the first and fourth errors are read by index.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0].line, 3);
    // The message alone is looked at here, without the file and line that the formatted error puts
    // in front. After the open bracket it goes on to name what the class does have, and the
    // correctly spelt operation must be somewhere in that text. Matching the start and a part
    // leaves the rest of the list free to change.
    EXPECT_THAT(errors[0].message, ::testing::StartsWith("MenuManager has no operation SelectLevl ("));
    EXPECT_THAT(errors[0].message, ::testing::HasSubstr("SelectLevel"));
    // The errors come in the order of the lines, so the last one belongs to the misspelt
    // enumeration member at the end of the script.
    EXPECT_EQ(errors[3].line, 6);
}

// The checks testers write: every form of the language a script can use is taken.
TEST(ScenarioScript, TheTestersChecksAreTaken) {
    std::vector<app::ScriptError> errors;
    // The text is only parsed, so the values need not agree with any world; what counts is that
    // each form is accepted. The forms cover a tolerance, comparisons by size, a range with its
    // smaller number first, a list element by index, the parts of a vector or colour, a call on a
    // named object, and waiting for an object, a log text or a field with a time-out as the last
    // word.
    const auto script = app::parseScenario("ok.scn",
                                           "content ../content\n"
                                           "start GameScene\n"
                                           "activate Canvas/GameplayPanel\n"
                                           "deactivate Canvas/GameplayPanel\n"
                                           "call Canvas/GameplayPanel:GameObject.SetActive(true)\n"
                                           "place Buses/Bus1 0,0.5,10 0,90,0\n"
                                           "set-velocity Buses/Bus1 0,0,8.33\n"
                                           "set-field Buses/Bus1 Rigidbody.drag 0.5\n"
                                           "set-field Buses/Bus1 Transform.position 1,2,3\n"
                                           "expect field Buses/Bus1 Transform.position 1,2,3 within 0.01\n"
                                           "expect field Buses/Bus1 Rigidbody.velocity.magnitude < 9\n"
                                           "expect field Buses/Bus1 Rigidbody.kmh between 29 31\n"
                                           "expect field Buses/Bus1 GameObject.activeSelf true\n"
                                           "expect self-active Buses/Bus1\n"
                                           "expect field Notification Animator.show true\n"
                                           "expect field Img Image.color.a >= 0.5\n"
                                           "expect field Lamp Visual.material.color 1,0,0,1\n"
                                           "expect field Route LineRenderer.positions[2].x != 0\n"
                                           "expect value quality 2\n"
                                           "expect value audio.volume 0.5\n"
                                           "expect value audio.pause false\n"
                                           "expect value vehicle.inputMode Tilt\n"
                                           "expect value vehicle.automaticReverse true\n"
                                           "expect value bus.indicator hazard\n"
                                           "expect value application.quit true\n"
                                           "expect value application.urls.count 1\n"
                                           "expect value screen.sleepTimeout NeverSleep\n"
                                           "expect played horn1 2\n"
                                           "expect played click\n"
                                           "expect opened \"https://example.test/\"\n"
                                           "expect no-log-starting \"Error\"\n"
                                           "wait-until Canvas/GameplayPanel active 30\n"
                                           "wait-until log \"level complete\" 30\n"
                                           "wait-until field Buses/Bus1 Transform.position.z > 40 30\n",
                                           errors);
    // The first error is printed with its line, which points straight to the form the parser no
    // longer takes.
    ASSERT_TRUE(errors.empty()) << errors.front().format();
    // Each of the 34 lines has to yield exactly one step, so a line that was accepted but skipped
    // would show up here. Adding a form to the text means raising this number.
    EXPECT_EQ(script.steps.size(), 34u);
}

} // namespace

/*
 * Tests recordings of play at two levels. The file tests format a sample recording, parse it back,
 * and feed the parser broken variants made by editing the formatted text. The run tests record a
 * short scripted drive once, then play edited copies of that text and look at the exit code and
 * the printed report. Since the text ends in a checksum, an edit meant to get past that check has
 * to be sealed again before use.
 */
#include "replay/ReplayFile.h"
#include "replay/ReplayPlayer.h"
#include "rl/input/KeyCode.h"
#include "scenario/ScenarioRunner.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Kind = rl::InputEvent::Kind;

// Owns a folder of its own and deletes it with everything inside when it goes out of scope, so
// files needed by a test must be used while the object lives.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "replay-test-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string readText(const fs::path& file) {
    // Binary mode on both reading and writing keeps the bytes as they are; a translated line
    // ending would change the text the checksum covers.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& file, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read straight after.
    std::ofstream(file, std::ios::binary) << text;
}

// The text with its checksum made anew: a file changed on purpose rather than damaged.
std::string reseal(std::string text) {
    // The search runs from the end because the checksum is the last line. A text that has none
    // simply gets one appended.
    const auto at = text.rfind("checksum ");
    if (at != std::string::npos) {
        text.erase(at);
    }
    // The sum covers everything before its own line, so the old line has to be gone before this is
    // computed.
    return text + app::formatReplayChecksum(app::fnv1a(text));
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text. Replacing "begin\n" with a text that itself
    // starts with "begin\n" would otherwise never end. The searched text must not be empty, as
    // that matches at every position. When nothing matches, the text comes back unchanged.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Drops the lines that start with a prefix.
std::string dropLines(const std::string& text, const std::string& prefix) {
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line)) {
        if (!line.starts_with(prefix)) {
            // Reading a line strips its line break, so it is put back; a last line that had none
            // gains one.
            out += line + "\n";
        }
    }
    return out;
}

// The parameters follow the order in which the event is initialised, and the defaults let each
// sample name only what its kind uses.
rl::InputEvent event(Kind kind, int code = 0, bool down = false, float x = 0, float y = 0, float z = 0,
                     std::string name = {}, std::string source = {}) {
    return {kind, code, down, x, y, z, std::move(name), std::move(source)};
}

// A recording with every kind of event, odd texts and values of every saved type.
app::Replay sample() {
    app::Replay r;
    r.game = "0.1.0";
    // The largest unsigned 64-bit value, which a reader going through a signed number or a double
    // would not bring back.
    r.seed = 18446744073709551615ull;
    r.contentDir = "/content with \"quotes\"\nand a line";
    r.contentHash = 0x0123456789abcdefull;
    r.startScene = "GameScene";
    r.memory = 3072;
    r.screenWidth = 720;
    r.screenHeight = 1280;
    r.statics = {{"MenuManager.LevelNum", "3"}, {"MenuManager.CareerMode", "true"}};
    // The smallest 32-bit integer is written as a subtraction because 2147483648 doesn't fit an
    // int before the minus is applied. It is also the value that the SavedIntTooLarge row turns
    // into one too large by dropping its sign.
    r.saved = {{"cash", std::int32_t{-2147483647 - 1}}, {"sound", 0.1f}, {"name", std::string("tab\there")}};
    r.adsSandbox = "{\"formats\": {}}";
    r.remoteConfigText = "{\"Ads_Handler_V_28\": \"{}\"}";
    app::ReplayFrame a;
    // Written out this begins 0.01666, the text that the NegativeFrameTime and FrameTimeNotANumber
    // rows search for. Another frame time here would leave those rows with nothing to replace.
    a.seconds = 1.0 / 60.0;
    a.before = {event(Kind::Key, static_cast<int>(rl::KeyCode::W), true),
                event(Kind::MouseButton, 0, true),
                event(Kind::MousePosition, 0, false, 12.5f, 700.25f),
                event(Kind::Axis, 0, false, -0.333333343f, 0, 0, "Horizontal"),
                event(Kind::Axis, 0, false, 1, 0, 0, "Vertical", "pad 1"),
                event(Kind::TouchBegin, 7, false, 1, 2),
                event(Kind::TouchMove, 7, false, 3, 4),
                event(Kind::TouchEnd, 7),
                event(Kind::Acceleration, 0, false, 0.5f, -0.25f, -0.8f),
                event(Kind::PointerDown, 0, true, 0, 0, 0, "Canvas/Menu \"Play\""),
                event(Kind::PointerUp, 0, false, 0, 0, 0, "Canvas/Menu \"Play\""),
                event(Kind::Slider, 0, false, 0.75f, 0, 0, "Canvas/SettingsPanel/Sound"),
                event(Kind::Background, 0, true),
                event(Kind::Background, 0, false),
                event(Kind::Navigate, 6),
                event(Kind::Screen, 0, false, 1280, 720),
                event(Kind::Note, 1, false, 0, 0, 0, "Game controller connected: \"Pad\"")};
    // The first value is the step the event belongs to, and the steps have to rise within a frame:
    // 0, 2, then the late one. The StepsGoBackwards row changes the 0 to 3, which then stands
    // before 2.
    a.during = {{0, event(Kind::Key, static_cast<int>(rl::KeyCode::Escape), false)},
                {2, event(Kind::Axis, 0, false, 0.5f, 0, 0, "Horizontal")},
                {app::StepEvent::kLate, event(Kind::Note, 0, false, 0, 0, 0, "Screenshot saved to a.png")}};
    app::ReplayFrame b;
    // More digits than a double holds, so the stored value needs its full precision in the text to
    // read back equal.
    b.seconds = 0.0123456789012345678;
    b.sync = 0xfeedfacecafebeefull;
    r.frames = {a, b};
    app::ReplayOutcome o;
    o.objects = 12;
    o.worldHash = 42;
    o.logLines = 3;
    o.logHash = 0xffffffffffffffffull;
    o.saved = {{"cash", std::int32_t{2000}}};
    r.outcome = o;
    return r;
}

TEST(ReplayFileTest, EverythingWrittenReadsBackTheSame) {
    const app::Replay r = sample();
    std::string error;
    // Both directions run here, so the comparisons below fail if either the writer or the reader
    // drops or alters a field.
    const auto back = app::parseReplay(app::formatReplay(r), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->game, r.game);
    EXPECT_EQ(back->seed, r.seed);
    EXPECT_EQ(back->contentDir, r.contentDir);
    EXPECT_EQ(back->contentHash, r.contentHash);
    EXPECT_EQ(back->startScene, r.startScene);
    EXPECT_EQ(back->memory, r.memory);
    EXPECT_EQ(back->screenWidth, r.screenWidth);
    EXPECT_EQ(back->screenHeight, r.screenHeight);
    EXPECT_EQ(back->statics, r.statics);
    EXPECT_EQ(back->saved, r.saved);
    EXPECT_EQ(back->adsSandbox, r.adsSandbox);
    EXPECT_EQ(back->remoteConfigText, r.remoteConfigText);
    ASSERT_EQ(back->frames.size(), 2u);
    // Exact equality is meant, with no tolerance: a frame time that differs in its last bit would
    // feed a slightly different time to the playback.
    EXPECT_EQ(back->frames[0].seconds, r.frames[0].seconds);
    EXPECT_EQ(back->frames[1].seconds, r.frames[1].seconds) << "frame times are kept to the last bit";
    EXPECT_EQ(back->frames[0].before, r.frames[0].before);
    EXPECT_EQ(back->frames[0].during, r.frames[0].during);
    EXPECT_EQ(back->frames[1].sync, r.frames[1].sync);
    ASSERT_TRUE(back->outcome);
    EXPECT_EQ(back->outcome->objects, 12u);
    EXPECT_EQ(back->outcome->worldHash, 42u);
    EXPECT_EQ(back->outcome->logLines, 3u);
    EXPECT_EQ(back->outcome->logHash, r.outcome->logHash);
    EXPECT_EQ(back->outcome->saved, r.outcome->saved);
}

// A recording the game stopped in the middle of (it crashed, it was killed) still plays: it has its
// frames, and no outcome to compare.
TEST(ReplayFileTest, ARecordingCutAtAFrameReadsWithoutItsOutcome) {
    app::Replay r = sample();
    r.outcome.reset();
    std::string error;
    const auto back = app::parseReplay(app::formatReplay(r), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->frames.size(), 2u);
    EXPECT_FALSE(back->outcome);
}

// One way to spoil a good recording. The function gets the formatted sample and returns the broken
// text; a plain function pointer is enough because the lambdas in the table capture nothing.
struct BadFile {
    const char* name;
    std::string (*make)(const std::string& good);
    const char* error; // a part of the message
};

void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

// Rows that change the content call reseal, so the checksum fits and the parser gets as far as the
// change. FlippedDigit leaves the old sum on purpose and expects the checksum error. NewerFormat
// isn't resealed either and still expects the version error, so the version has to be judged
// before the checksum. Picture passes its length because the text holds zero bytes, at which a
// plain literal would end. CutInALine keeps eight characters from the first "frame ", which stops
// inside the number.
const BadFile kBadFiles[] = {
    {"Empty", [](const std::string&) { return std::string(); }, "the file is empty"},
    {"Picture", [](const std::string&) { return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\n", 18); },
     "line 1: this is not a Routeline replay (it should start with 'routeline-replay 1', it starts with "
     "'?PNG?')"},
    {"ScenarioScript", [](const std::string&) { return std::string("start\nwait 1\n"); },
     "this is not a Routeline replay"},
    {"NewerFormat",
     [](const std::string& g) { return replaceAll(g, "routeline-replay 1\n", "routeline-replay 2\n"); },
     "line 1: the replay is of format version 2; this game reads version 1"},
    {"FlippedDigit",
     [](const std::string& g) { return replaceAll(g, "axis \"Horizontal\" 0.5", "axis \"Horizontal\" 0.6"); },
     "the file is damaged: its checksum is"},
    {"CutInALine", [](const std::string& g) { return g.substr(0, g.find("frame ") + 8); },
     "the file ends in the middle of a line (it is cut short)"},
    {"CutInTheHeader", [](const std::string& g) { return g.substr(0, g.find("memory")); },
     "ends inside its header (no 'begin' line)"},
    {"NoChecksum", [](const std::string& g) { return g.substr(0, g.rfind("checksum ")); },
     "the file has no checksum line: it is cut short"},
    {"UnknownEvent",
     [](const std::string& g) { return reseal(replaceAll(g, "input mouse-button 0 down", "input jump 3")); },
     "no input event 'jump'"},
    {"UnknownKey",
     [](const std::string& g) { return reseal(replaceAll(g, "input key W down", "input key Banana down")); },
     "no key 'Banana'"},
    {"KeyNeitherUpNorDown",
     [](const std::string& g) { return reseal(replaceAll(g, "input key W down", "input key W half")); },
     "'half' is neither down nor up"},
    {"NegativeFrameTime",
     [](const std::string& g) { return reseal(replaceAll(g, "frame 0.01666", "frame -0.01666")); },
     "is not from 0 to 3600 seconds"},
    {"FrameTimeNotANumber",
     [](const std::string& g) { return reseal(replaceAll(g, "frame 0.01666", "frame nan0.01666")); },
     "the frame time 'nan0.01666"},
    {"WrongFrameCount", [](const std::string& g) { return reseal(replaceAll(g, "end 2\n", "end 99\n")); },
     "the end line counts 99 frames but the file holds 2"},
    {"NoSeed", [](const std::string& g) { return reseal(dropLines(g, "seed ")); },
     "the header has no seed line"},
    {"UnclosedQuote",
     [](const std::string& g) {
         // The quote is opened on an inserted line and never closed there, so the line break has
         // to end the search for its partner.
         return reseal(replaceAll(g, "begin\n", "begin\ninput press \"Canvas/Open\n"));
     },
     "a quoted text that is not closed"},
    {"UnknownEscape", [](const std::string& g) { return reseal(replaceAll(g, "tab\\there", "tab\\qhere")); },
     "an unknown escape \\q"},
    {"SavedIntTooLarge",
     [](const std::string& g) { return reseal(replaceAll(g, "-2147483648", "2147483648")); },
     "'2147483648' is not a whole number"},
    {"StepsGoBackwards", [](const std::string& g) { return reseal(replaceAll(g, "during 0 ", "during 3 ")); },
     "the steps of a frame's inputs go backwards"},
    {"MenuCommand",
     [](const std::string& g) { return reseal(replaceAll(g, "navigate submit", "navigate jump")); },
     "no menu command 'jump'"},
    {"HeaderLineAmongFrames",
     [](const std::string& g) { return reseal(replaceAll(g, "sync ", "seed 3\nsync ")); },
     "'seed' is not a line of the frames"},
    {"SomethingAfterTheChecksum", [](const std::string& g) { return g + "frame 0.1\n"; },
     "nothing may follow the checksum"},
};

class BadReplayFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadReplayFiles, AreRefusedWithTheLineAndWhatIsWrong) {
    // A row whose replacement finds nothing leaves the sample valid, and the refusal expected
    // below then fails, so edits can't silently go stale.
    const std::string text = GetParam().make(app::formatReplay(sample()));
    std::string error;
    const auto replay = app::parseReplay(text, error);
    ASSERT_FALSE(replay);
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Table, BadReplayFiles, ::testing::ValuesIn(kBadFiles),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(ReplayFileTest, AFileThatIsNotThereOrAFolderIsAnErrorNamingIt) {
    TempDir dir;
    std::ostringstream out;
    app::ReplayOptions o;
    o.out = &out;
    // Exit code 2 stands for a recording that can't be played at all, as opposed to 1 for a
    // playback that ends differently.
    EXPECT_EQ(app::runReplayFile(dir.path / "none.rlr", o), 2);
    EXPECT_NE(out.str().find((dir.path / "none.rlr").string() + ": can't be read"), std::string::npos);
    // The buffer is emptied between the runs so that an earlier message can't satisfy a later
    // search.
    out.str("");
    EXPECT_EQ(app::runReplayFile(dir.path, o), 2);
    EXPECT_NE(out.str().find(": is a folder, not a replay file"), std::string::npos);
    out.str("");
    writeText(dir.path / "bad.rlr", "routeline-replay 1\nseed x\n");
    EXPECT_EQ(app::runReplayFile(dir.path / "bad.rlr", o), 2);
    EXPECT_NE(out.str().find("bad.rlr: line 2: the seed 'x' is not a whole number"), std::string::npos)
        << out.str();
}

// A drive recorded from a scenario once, played back several ways.
class ReplayRunTest : public ::testing::Test {
protected:
    // Runs once before the first test of this suite. The tests share the recorded text and must
    // not change it; each passes an edited copy to play.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        // The waits add up to seven seconds and include a turn and a second in the background. The
        // last line makes the scenario itself fail if the bus isn't driving forwards, so a
        // recording of a bus that stands still is not accepted.
        writeText(dir_->path / "drive.scn", "static MenuManager.envrmode true\n"
                                            "start GameScene\n"
                                            "wait 1\n"
                                            "tap EngineBtn\n"
                                            "axis Vertical 1\n"
                                            "wait 3\n"
                                            "axis Horizontal 0.5\n"
                                            "wait 1\n"
                                            "background\n"
                                            "wait 1\n"
                                            "foreground\n"
                                            "axis Horizontal 0\n"
                                            "wait 1\n"
                                            "expect field Buses/Bus1 BusInput.motion forwards\n");
        app::RunnerOptions ro;
        ro.dataDir = dir_->path / "data";
        ro.contentDir = ROUTELINE_CONTENT_DIR;
        ro.recordTo = dir_->path / "drive.rlr";
        std::ostringstream out;
        ro.out = &out;
        const int code = app::runScenarioFile(dir_->path / "drive.scn", ro);
        // The scenario's own report is the failure message, as it says which line went wrong.
        ASSERT_EQ(code, 0) << out.str();
        *recording_ = readText(ro.recordTo);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // Plays a recording's text; returns the exit code, and what it said in `said`.
    int play(const std::string& text) {
        // Every call overwrites the same file, and the report kept in the member is that of the
        // latest call only.
        const fs::path file = dir_->path / "played.rlr";
        writeText(file, text);
        std::ostringstream out;
        app::ReplayOptions o;
        o.contentDir = ROUTELINE_CONTENT_DIR;
        o.out = &out;
        const int code = app::runReplayFile(file, o);
        said = out.str();
        return code;
    }

    static TempDir* dir_;
    static std::string* recording_;
    std::string said;
};

TempDir* ReplayRunTest::dir_ = nullptr;
// The string exists from program start, so the suite's setup can assign to it, while the folder is
// made only in that setup.
std::string* ReplayRunTest::recording_ = new std::string;

TEST_F(ReplayRunTest, ARecordedDriveComesToTheSameWorldLogAndSaves) {
    // The script names just EngineBtn, but the recording holds the full path of the control that
    // was pressed.
    EXPECT_NE(recording_->find("input press \"Canvas/GameplayPanel/EngineBtn\""), std::string::npos);
    EXPECT_NE(recording_->find("input background"), std::string::npos);
    EXPECT_EQ(play(*recording_), 0) << said;
    EXPECT_NE(said.find("SAME "), std::string::npos) << said;
}

TEST_F(ReplayRunTest, WithoutItsInputTheRunGoesAnotherWayAndSaysWhere) {
    // Without a new checksum the text would be refused as damaged with code 2, and the run would
    // never get to the point where it differs.
    EXPECT_EQ(play(reseal(dropLines(*recording_, "input axis"))), 1) << said;
    EXPECT_NE(said.find(": the world is no longer as it was in the recording"), std::string::npos) << said;
    EXPECT_NE(said.find("the world at the end differs"), std::string::npos) << said;
    EXPECT_NE(said.find("DIFFERS "), std::string::npos) << said;
}

TEST_F(ReplayRunTest, APressOnAControlThatIsNotThereIsReported) {
    // Every mention of the button is renamed, so the press is well formed and reaches the
    // playback, where the lookup of the object fails.
    EXPECT_EQ(play(reseal(replaceAll(*recording_, "EngineBtn", "StarterBtn"))), 1) << said;
    EXPECT_NE(said.find("the recorded press on 'Canvas/GameplayPanel/StarterBtn' finds no such object"),
              std::string::npos)
        << said;
}

TEST_F(ReplayRunTest, OtherContentIsRefused) {
    const auto at = recording_->find("content ");
    const auto end = recording_->find('\n', at);
    std::string other = *recording_;
    // The content line ends in its fingerprint, a 64-bit value in 16 hexadecimal digits.
    // Overwriting exactly the last 16 characters before the line break leaves the recorded folder
    // in front of it untouched.
    other.replace(end - 16, 16, "0000000000000000");
    EXPECT_EQ(play(reseal(other)), 2) << said;
    EXPECT_NE(said.find("it was recorded with other content (fingerprint 0000000000000000)"),
              std::string::npos)
        << said;
}

TEST_F(ReplayRunTest, ARecordingCutShortPlaysToItsLastFrame) {
    // The cut is made at the first frame line from the middle on, so no half line is left. The
    // text isn't resealed: one that stops among its frames is played without a checksum, whereas
    // the NoChecksum row, which loses nothing but that last line, is refused.
    std::string cut = recording_->substr(0, recording_->find("frame ", recording_->size() / 2));
    EXPECT_EQ(play(cut), 0) << said;
    EXPECT_NE(said.find("the recording stops there without its outcome"), std::string::npos) << said;
}

TEST(ReplayRecordingTest, AScriptThatDoesMoreThanAPlayerIsNotRecorded) {
    TempDir dir;
    writeText(dir.path / "s.scn", "start GameScene\nwait 1\ncall Gameplay.OnComplete()\n");
    app::RunnerOptions ro;
    ro.dataDir = dir.path / "data";
    ro.contentDir = ROUTELINE_CONTENT_DIR;
    ro.recordTo = dir.path / "s.rlr";
    std::ostringstream out;
    ro.out = &out;
    EXPECT_EQ(app::runScenarioFile(dir.path / "s.scn", ro), 2);
    EXPECT_NE(out.str().find("s.scn:3: 'call' after the start can't be recorded"), std::string::npos)
        << out.str();
    // The refusal has to come before the output file is created, or a useless recording would be
    // left behind.
    EXPECT_FALSE(fs::exists(ro.recordTo)) << "nothing is recorded of a script that can't be";
}

} // namespace

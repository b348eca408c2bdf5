/*
 * Covers the resource store of a world and the material library that fills it from a JSON file.
 * Paths are first brought to a plain form or refused with a logged warning; assets are then found
 * under that form, by exact path or by folder, and come back only as the class asked for. The log
 * is part of what is checked: a refusal writes one line a call, while a plain miss writes none.
 */
#include "FacilityTest.h"
#include "rl/audio/Synth.h"
#include "rl/render/Material.h"
#include "rl/render/MaterialLibrary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace factest;

namespace {

struct PathCase {
    const char* name;
    // A std::string, so the path with an embedded NUL keeps what follows it.
    std::string path;
};

class RefusedPath : public FacilityTest, public ::testing::WithParamInterface<PathCase> {
protected:
    void SetUp() override {
        // One real asset is in place, so a bad path that was cut or cleaned until it reached this
        // one would be caught. Clearing the log leaves just the lines of the test.
        facilities().resources.add("HornSounds/horn1", rl::synth::horn("horn1", 300.0f, 0.3f));
        log.clear();
    }
};

TEST_P(RefusedPath, NothingLoadsAndOneLineSaysWhy) {
    auto& res = facilities().resources;
    EXPECT_EQ(res.load<rl::AudioClip>(GetParam().path), nullptr);
    EXPECT_TRUE(res.loadAll<rl::AudioClip>(GetParam().path).empty());
    EXPECT_FALSE(res.filePath(GetParam().path));
    EXPECT_FALSE(res.add(GetParam().path, std::make_shared<rl::Material>()));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.level, rl::LogLevel::Warning);
        EXPECT_NE(line.text.find("refused the resource path"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find('\n'), std::string::npos);
        EXPECT_EQ(line.text.find('\0'), std::string::npos);
    }
}

// The length 21 counts 16 characters up to horn1, the NUL and four for .txt; without it the string
// would end at the NUL. "./." leaves nothing once its dots are dropped, so it is refused like the
// empty path.
const PathCase kRefusedPaths[] = {
    {"Absolute", "/etc/passwd"},
    {"ParentFolder", "../secret"},
    {"ParentInTheMiddle", "HornSounds/../../x"},
    {"ParentAtTheEnd", "HornSounds/.."},
    {"Backslash", "HornSounds\\horn1"},
    {"Nul", std::string("HornSounds/horn1\0.txt", 21)},
    {"ControlCharacter", "Horn\tSounds"},
    {"DriveLetter", "C:/Windows"},
    {"Empty", ""},
    {"OnlyDots", "./."},
};
INSTANTIATE_TEST_SUITE_P(Resources, RefusedPath, ::testing::ValuesIn(kRefusedPaths),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ResourcePath, PlainFormDropsDotsAndRepeatedSlashes) {
    EXPECT_EQ(rl::Resources::normalise("HornSounds/horn1"), "HornSounds/horn1");
    EXPECT_EQ(rl::Resources::normalise("./HornSounds//horn1/"), "HornSounds/horn1");
    EXPECT_EQ(rl::Resources::normalise("a/./b"), "a/b");
    // Segments of exactly one dot are dropped; three dots are an ordinary name.
    EXPECT_EQ(rl::Resources::normalise("..."), "...");
}

class ResourcesTest : public FacilityTest {
protected:
    void SetUp() override {
        auto& res = facilities().resources;
        // Added out of order, so that a sorted result is no accident, and with empty names, which
        // are then taken from the last part of the path. HornSoundsExtra shares the prefix but not
        // the folder, and tint is in the folder but of another class.
        res.add("HornSounds/horn2", rl::synth::horn("", 350.0f, 0.3f));
        res.add("HornSounds/horn1", rl::synth::horn("", 300.0f, 0.3f));
        res.add("HornSounds/old/horn0", rl::synth::horn("", 250.0f, 0.3f));
        res.add("HornSounds/tint", std::make_shared<rl::Material>("tint", rl::Color{1, 0, 0, 1}));
        res.add("HornSoundsExtra/horn9", rl::synth::horn("", 500.0f, 0.3f));
        res.add("material/path_mat", std::make_shared<rl::Material>("", rl::Color{0, 1, 0, 1}));
    }
};

TEST_F(ResourcesTest, LoadAllTakesTheFolderAndBelowInPathOrder) {
    const auto clips = facilities().resources.loadAll<rl::AudioClip>("HornSounds");
    std::vector<std::string> names;
    for (const auto& c : clips) {
        names.push_back(c->name());
    }
    // Order is by whole path, not by name: horn0 comes last because "old/" sorts after "horn".
    EXPECT_EQ(names, (std::vector<std::string>{"horn1", "horn2", "horn0"}));
    EXPECT_EQ(clips[2]->path(), "HornSounds/old/horn0");
    EXPECT_EQ(facilities().resources.loadAll<rl::AudioClip>("HornSounds/").size(), 3u);
    EXPECT_TRUE(facilities().resources.loadAll<rl::AudioClip>("Nothing").empty());
}

TEST_F(ResourcesTest, LoadGivesTheAssetOnlyAsItsOwnClass) {
    auto& res = facilities().resources;
    const auto mat = res.load<rl::Material>("material/path_mat");
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->name(), "path_mat");
    EXPECT_EQ(mat->color, (rl::Color{0, 1, 0, 1}));
    // The wrong class gives null, just as a missing path does, and neither is logged.
    EXPECT_EQ(res.load<rl::AudioClip>("material/path_mat"), nullptr);
    EXPECT_EQ(res.load<rl::Material>("material/missing"), nullptr);
    EXPECT_EQ(log.size(), 0u);
}

TEST_F(ResourcesTest, FilesLieBelowTheContentRoot) {
    auto& res = facilities().resources;
    EXPECT_EQ(res.contentRoot().filename(), "content");
    res.setContentRoot("/opt/routeline/content");
    EXPECT_EQ(res.filePath("./levels//career1.json"),
              std::filesystem::path("/opt/routeline/content/levels/career1.json"));
}

TEST_F(ResourcesTest, EachWorldHasItsOwnAssets) {
    rl::World other;
    EXPECT_EQ(other.facilities().resources.load<rl::Material>("material/path_mat"), nullptr);
}

} // namespace

namespace {

// The material library: good entries load even when others in the same file are wrong.
TEST(MaterialLibraryTest, GoodEntriesLoadAndEachFaultNamesItsPath) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("routeline_materials_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "materials.json";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded. The "comment" entry is text and raises no error, which leaves four faulty
    // entries.
    std::ofstream(file) << R"({"comment": "test",
        "materials/lamp": {"color": [1, 0.9, 0.5], "emissive": [1, 0.8, 0.4, 1], "lit": false},
        "materials/bad_colour": {"color": [1, "x", 0]},
        "materials/bad_key": {"colour": [1, 1, 1]},
        "../outside": {"color": [1, 1, 1]},
        "materials/not_object": 3})";
    rl::World world;
    auto& res = world.facilities().resources;
    const auto errors = rl::loadMaterialLibrary(res, file);
    const auto lamp = res.load<rl::Material>("materials/lamp");
    ASSERT_NE(lamp, nullptr);
    // Three numbers are enough for a colour; alpha is then 1.
    EXPECT_EQ(lamp->color, (rl::Color{1, 0.9f, 0.5f, 1}));
    EXPECT_EQ(lamp->emissive, (rl::Color{1, 0.8f, 0.4f, 1}));
    EXPECT_FALSE(lamp->lit);
    ASSERT_EQ(errors.size(), 4u);
    for (const char* path :
         {"materials/bad_colour", "materials/bad_key", "../outside", "materials/not_object"}) {
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
            return e.find(path) != std::string::npos;
        })) << path;
        EXPECT_EQ(res.load<rl::Material>(path), nullptr);
    }
    // A missing file counts as nothing to load, while a file whose top level is no object gives
    // one error.
    EXPECT_TRUE(rl::loadMaterialLibrary(res, dir / "missing.json").empty());
    std::ofstream(file) << "[1, 2]";
    EXPECT_EQ(rl::loadMaterialLibrary(res, file).size(), 1u);
    std::filesystem::remove_all(dir);
}

} // namespace

/*
 * Checks a whole content folder at once, and the scene index that lists its scenes. The folder
 * check returns one list of errors for the index, the scenes in it, the files they pull in, and
 * files no scene uses. Registering from an index is more lenient: good entries become scenes of
 * the world while bad ones are returned and logged. The tests write small folders and compare the
 * full lists, so the order of errors counts too.
 */
#include "rl/scenedata/ContentCheck.h"

#include "SceneDataFixture.h"
#include "rl/EngineClasses.h"
#include "rl/scenedata/SceneIndex.h"
#include "rl/scenedata/SceneLoader.h"

using namespace sdtest;

namespace {

// Mixes faults in the index, in shared files and in unused ones, to show that one pass finds them
// all and that a file reached by several routes is told once.
TEST(ContentCheck, FindsEveryErrorOfTheFolderOnce) {
    registerTestClasses();
    ContentFolder content;
    content.write({
        {"scenes/index.json", R"({"scenes": [
            {"name": "A", "buildIndex": 0, "file": "scenes/a.json"},
            {"name": "B", "buildIndex": 1, "file": "scenes/b.json"},
            {"name": "C", "buildIndex": 1, "file": "scenes/gone.json"},
            {"name": "A", "buildIndex": 2, "file": "scenes/b.json"}]})"},
        // Both scenes use the broken level and the broken prefab: each error is told once.
        {"scenes/a.json",
         R"({"objects": [{"include": "levels/career/01.json"}, {"prefab": "prefabs/p.json"}]})"},
        {"scenes/b.json",
         R"({"objects": [{"include": "levels/career/01.json"}, {"name": "Bus", "layer": 40}]})"},
        {"levels/career/01.json",
         R"({"objects": [{"name": "Level01", "components": [{"class": "Rocket"}]}]})"},
        // A new level no scene includes yet is checked on its own.
        {"levels/free/new.json",
         R"({"objects": [{"name": "New", "components": [{"class": "Stop", "fields": {"order": "x"}}]}]})"},
        {"prefabs/p.json",
         R"({"object": {"name": "P", "components": [{"class": "Driver", "fields": {"target": "/Q"}}]}})"},
        {"prefabs/broken.json", "{\"object\": "},
        {"notes.txt", "not scene data"},
    });
    // The order shows the path of the check: index entries first, then scenes in index order with
    // the files they include, then leftover levels and prefabs. The level used by both scenes
    // appears once, at its first use, and scenes/b.json once although two entries name it.
    // notes.txt gives nothing. The broken prefab has 11 characters, so its end is met at column
    // 12.
    const std::vector<std::string> expected = {
        "scenes/index.json: scenes[2]: scene file 'scenes/gone.json' not found",
        "scenes/index.json: scenes[3]: a second scene named 'A'",
        "levels/career/01.json: /Level01: unknown class 'Rocket'",
        "prefabs/p.json: /P: Driver.target: no object '/Q': the prefab has no root named 'Q'",
        "scenes/b.json: /Bus: \"layer\" must be a whole number from 0 to 31",
        "levels/free/new.json: /New: Stop.order: expected a whole number, got a string",
        "prefabs/broken.json: bad JSON at line 1, column 12: syntax error while parsing value - unexpected "
        "end of "
        "input; expected '[', '{', or a literal",
    };
    EXPECT_EQ(rl::checkContent(content.dir()), expected);
}

// A folder where a scene file should be, and an animation of negative length, are data errors with
// their file and place.
TEST(ContentCheck, ASceneFileThatIsAFolderAndANegativeLengthAreErrors) {
    // ActivationAnimation is one of the engine's own classes, so these are registered here instead
    // of the test classes.
    rl::registerEngineClasses();
    ContentFolder content;
    content.write({
        {"scenes/index.json", R"({"scenes": [
            {"name": "Splash", "buildIndex": 0, "file": "scenes/splash.json"},
            {"name": "MainMenu", "buildIndex": 1, "file": "scenes/MainMenu.json"}]})"},
        {"scenes/splash.json", R"({"objects": [
            {"name": "Intro", "components": [{"class": "ActivationAnimation", "fields": {"length": -2}}]},
            {"name": "Fade", "components": [{"class": "ActivationAnimation", "fields": {"length": 0}}]}]})"},
    });
    // Puts a folder at the very path the index names. The path exists, so a check for existence
    // alone would let it through.
    std::filesystem::create_directories(content.dir() / "scenes" / "MainMenu.json");
    // The index error comes first although the splash scene is listed before the menu. The least
    // value itself is allowed: Intro's -2 is refused, while Fade's 0 gives no error.
    const std::vector<std::string> expected = {
        "scenes/index.json: scenes[1]: scene file 'scenes/MainMenu.json' is a folder, not a file",
        "scenes/splash.json: /Intro: ActivationAnimation.length: -2 is below the least value of 0",
    };
    EXPECT_EQ(rl::checkContent(content.dir()), expected);
}

// The check stops at the folder itself, so no second error about a missing index follows.
TEST(ContentCheck, AFolderThatIsNotThereIsOneError) {
    EXPECT_EQ(rl::checkContent("/nonexistent/content"),
              std::vector<std::string>{"/nonexistent/content: no such content folder"});
}

// One bad entry must not cost the game its other scenes: of four entries, Menu alone is sound and
// must still load.
TEST(SceneIndex, ABadListRegistersItsGoodScenesAndTellsTheRest) {
    ContentFolder content;
    content.write({
        {"scenes/index.json", R"({"scenes": [
            {"name": "Menu", "buildIndex": 0, "file": "scenes/menu.json"},
            {"name": "", "buildIndex": 1, "file": "scenes/menu.json"},
            {"name": "Out", "buildIndex": 2, "file": "../menu.json"},
            {"name": "Odd", "buildIndex": -1, "file": "scenes/menu.json", "music": true}]})"},
        {"scenes/menu.json", R"({"objects": [{"name": "Title"}]})"},
    });
    rl::World world;
    // Must exist before the scenes are registered, since that is when the errors are logged.
    LogCapture log;
    // The last entry gives two errors, so checking an entry goes on after its first fault.
    const std::vector<std::string> expected = {
        "scenes/index.json: scenes[1]: \"name\" must be a non-empty string",
        "scenes/index.json: scenes[2]: path '../menu.json' leaves the content folder",
        "scenes/index.json: scenes[3]: unknown key 'music'; a scene takes name, buildIndex, file",
        "scenes/index.json: scenes[3]: \"buildIndex\" must be a whole number from 0",
    };
    EXPECT_EQ(rl::registerScenesFromIndex(world, content.dir()), expected);
    // Each error must reach the log as well as the returned list; the streamed text tells which
    // one is missing.
    for (const auto& e : expected) {
        EXPECT_TRUE(log.sink->contains(e)) << e;
    }
    EXPECT_TRUE(world.switchSceneNow("Menu"));
    EXPECT_NE(world.find("Title"), nullptr);
    // A refused entry leaves no definition behind under its name.
    EXPECT_EQ(world.sceneDefinition("Out"), nullptr);
    // Set through a free function rather than on the world, so the value outlasts this test's
    // objects.
    rl::setContentRoot("content");

    // Nothing is written here, so the index itself is missing: the list comes back empty and the
    // reason arrives through the error argument.
    ContentFolder empty;
    std::vector<std::string> errors;
    EXPECT_TRUE(rl::readSceneIndex(empty.dir(), errors).empty());
    EXPECT_EQ(errors, std::vector<std::string>{"scenes/index.json: file not found or can't be read"});
}

} // namespace

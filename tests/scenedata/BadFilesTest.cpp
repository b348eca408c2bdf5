/*
 * Feeds broken scene and prefab files to the scene loader and holds it to the exact error texts it
 * must return. A table of cases pairs a small set of files with its expected errors, and one
 * parameterised test runs for each row. That test reads the files directly, then loads the same
 * scene through a world, which must stay on the scene it had and log the same errors. Plain tests
 * at the end cover bad main paths and JSON nested too deep, which the table doesn't hold.
 */
#include "SceneDataFixture.h"
#include "rl/Facilities.h"
#include "rl/scenedata/SceneLoader.h"

using namespace sdtest;

namespace {

// A small scene around a bus whose Driver gets the fields a case is about.
std::string scene(const std::string& busFields, const std::string& more = "") {
    // The field text is pasted between the braces of "fields", so it's a bare member list such as
    // "speed": 1, and an empty string leaves valid JSON. The extra text goes straight after the
    // Blocker object, so it must bring its own leading comma. The other objects are there as
    // targets: Stop1 carries a Stop, Sign carries no component, and Blocker carries a component of
    // another kind. The reference cases name these paths in their expected errors, so renaming an
    // object here changes what they must say.
    return R"({"objects": [
  {"name": "Bus", "components": [{"class": "Driver", "fields": {)" +
           busFields + R"(}}], "children": [{"name": "Wheel"}]},
  {"name": "Stops", "children": [{"name": "Stop1", "components": [{"class": "Stop"}]}, {"name": "Sign"}]},
  {"name": "Blocker", "components": [{"class": "Blocker"}]})" +
           more + "\n]}\n";
}

// The root carries a Stop and no Driver. An override for Driver therefore finds nothing to apply
// to, while an override of Stop.order gets as far as the type check.
const std::string kPrefab = R"({"object": {"name": "Passenger", "components": [{"class": "Stop"}]}})";

// One row of the table: the files to write, and the errors that reading them must give.
struct BadCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, or GoogleTest refuses it.
    const char* name;
    // Keys are paths relative to the content folder. A key may climb out of it, as
    // "../outside.json" does, to show that a path leaving the folder is refused even when a file
    // is there.
    std::map<std::string, std::string> files; // the scene under test is scenes/bad.json
    // Compared as a whole list, so number, order and wording must all match. An error starts with
    // the file the faulty text stands in, which may be an included level or a prefab rather than
    // the scene. For an included level the object path still runs from the top of the scene:
    // levels/career/01.json is told with /Levels/Level01/Bus. For a prefab it starts at the
    // prefab's own root.
    std::vector<std::string> errors;
};

// Must stay above the table, as must the prefab text: these strings are built at start-up in the
// order they're defined, and the table's rows copy them while being built.
const std::string kBus = "scenes/bad.json: /Bus: ";

// The order within a row is part of the check. In the last row the unknown class on /Rocket comes
// before the dangling target on /Bus, although Bus stands first, because references are told after
// the objects' own errors. Files included side by side are told in include order, and
// levels/a.json, included twice there, is told once. Paths are compared after tidying:
// "./levels/a.json" closes the cycle begun by "levels/a.json", and "levels/../../outside.json"
// goes down one folder and up two, so it ends outside.
const BadCase kCases[] = {
    {"UnknownClass",
     {{"scenes/bad.json", scene("", R"(, {"name": "Rocket", "components": [{"class": "Rocket"}]})")}},
     {"scenes/bad.json: /Rocket: unknown class 'Rocket'"}},
    {"UnknownField", {{"scenes/bad.json", scene(R"("spede": 1)")}}, {kBus + "Driver has no field 'spede'"}},
    {"WrongType",
     {{"scenes/bad.json", scene(R"("speed": "fast")")}},
     {kBus + "Driver.speed: expected a number, got a string"}},
    {"WrongTypeInAList",
     {{"scenes/bad.json", scene(R"("ints": [1, 2.5])")}},
     {kBus + "Driver.ints[1]: expected a whole number, got a number"}},
    {"ShortVector",
     {{"scenes/bad.json", scene(R"("spawn": [1, 2])")}},
     {kBus + "Driver.spawn: expected [x, y, z], got a list of 2"}},
    {"LongPoint",
     {{"scenes/bad.json", scene(R"("anchor": [1, 2, 3])")}},
     {kBus + "Driver.anchor: expected [x, y], got a list of 3"}},
    {"DanglingObjectReference",
     {{"scenes/bad.json", scene(R"("target": "/Stops/Stop9")")}},
     {kBus + "Driver.target: no object '/Stops/Stop9': '/Stops' has no child named 'Stop9'"}},
    {"DanglingRelativeReferenceInAList",
     {{"scenes/bad.json", scene(R"("levels": ["/Stops", "../Nowhere"])")}},
     {kBus + "Driver.levels[1]: no object '../Nowhere': the scene has no top object named 'Nowhere'"}},
    {"PathWithoutAStart",
     {{"scenes/bad.json", scene(R"("target": "Stops")")}},
     {kBus + "Driver.target: path 'Stops' must start with '/' (from the top of the scene) or './' or '../' "
             "(from this object)"}},
    {"AmbiguousReference",
     {{"scenes/bad.json",
       scene(R"("target": "/Canvas/Panel")",
             R"(, {"name": "Canvas", "children": [{"name": "Panel"}, {"name": "Panel"}]})")}},
     {kBus + "Driver.target: '/Canvas/Panel' is ambiguous: '/Canvas' has 2 children named 'Panel'"}},
    {"ComponentMissingOnTheObject",
     {{"scenes/bad.json", scene(R"("firstStop": "/Stops/Sign:Stop")")}},
     {kBus + "Driver.firstStop: '/Stops/Sign' has no Stop component"}},
    {"NoComponentThatFits",
     {{"scenes/bad.json", scene(R"("firstStop": "/Blocker")")}},
     {kBus + "Driver.firstStop: '/Blocker' has no component of the kind this field holds"}},
    {"ComponentOfTheWrongKind",
     {{"scenes/bad.json", scene(R"("stops": [{"object": "/Blocker", "component": "Blocker"}])")}},
     {kBus + "Driver.stops[0]: the Blocker on '/Blocker' is not the kind of component this field holds"}},
    {"UnknownEnumMember",
     {{"scenes/bad.json", scene(R"("mode": "Fastest")")}},
     {kBus + "Driver.mode: 'Fastest' is not one of Slow (0), Fast (1), Reverse (5)"}},
    {"UnknownEnumNumber",
     {{"scenes/bad.json", scene(R"("mode": 3)")}},
     {kBus + "Driver.mode: 3 is not one of Slow (0), Fast (1), Reverse (5)"}},
    {"UnknownEnumMemberInAList",
     {{"scenes/bad.json", scene(R"("modes": ["Fast", "Fastest"])")}},
     {kBus + "Driver.modes[1]: 'Fastest' is not one of Slow (0), Fast (1), Reverse (5)"}},
    {"EveryBadEntryOfAKeyedList",
     {{"scenes/bad.json", scene(R"("slots": [3, "Slow", true])")}},
     {kBus + "Driver.slots[0]: 3 is not one of Slow (0), Fast (1), Reverse (5)",
      kBus + "Driver.slots[2]: expected a member name or number, got true or false"}},
    {"EnumListThatIsNotAList",
     {{"scenes/bad.json", scene(R"("slots": "Fast")")}},
     {kBus + "Driver.slots: expected a list, got a string"}},
    {"NameInAListOfUnnamedMembers",
     {{"scenes/bad.json", scene(R"("rawModes": [1, "Fast"])")}},
     {kBus + "Driver.rawModes[1]: 'Fast': this field's members have no names; give a number"}},
    {"UnknownOperation",
     {{"scenes/bad.json", scene(R"("onTap": [{"target": "/Bus", "class": "Driver", "op": "Fly"}])")}},
     {kBus + "Driver.onTap[0]: Driver has no operation 'Fly'"}},
    {"ObjectOperationOtherThanSetActive",
     {{"scenes/bad.json", scene(R"("onTap": [{"target": "/Bus", "class": "GameObject", "op": "Destroy"}])")}},
     {kBus + "Driver.onTap[0]: GameObject has no operation 'Destroy' (only SetActive)"}},
    {"SetActiveWithoutABool",
     {{"scenes/bad.json",
       scene(R"("onTap": [{"target": "/Bus", "class": "GameObject", "op": "SetActive", "arg": 1}])")}},
     {kBus + "Driver.onTap[0]: GameObject.SetActive takes true or false, got a whole number"}},
    {"WrongArgumentKind",
     {{"scenes/bad.json", scene(R"("onTap": [{"target": ".", "class": "Driver", "op": "Go"},
                                             {"target": ".", "class": "Driver", "op": "SetLives", "arg": "three"}])")}},
     {kBus + "Driver.onTap[1]: Driver.SetLives takes a whole number, got a string"}},
    {"MissingArgument",
     {{"scenes/bad.json", scene(R"("onTap": [{"target": ".", "class": "Driver", "op": "Say"}])")}},
     {kBus + "Driver.onTap[0]: Driver.Say takes a string, got no argument"}},
    {"ArgumentForAnOperationWithout",
     {{"scenes/bad.json", scene(R"("onTap": [{"target": ".", "class": "Driver", "op": "Go", "arg": 1}])")}},
     {kBus + "Driver.onTap[0]: Driver.Go takes no argument, got a whole number"}},
    {"DanglingObjectArgument",
     {{"scenes/bad.json",
       scene(R"("onTap": [{"target": ".", "class": "Driver", "op": "Follow", "arg": "/Ghost"}])")}},
     {kBus + "Driver.onTap[0]: no object '/Ghost': the scene has no top object named 'Ghost'"}},
    {"CallTargetWithoutTheClass",
     {{"scenes/bad.json", scene(R"("onSlide": [{"target": "/Stops", "class": "Driver", "op": "Boost"}])")}},
     {kBus + "Driver.onSlide[0]: '/Stops' has no Driver component"}},
    {"BadJson",
     {{"scenes/bad.json", "{\n  \"objects\": [\n    {\"name\": \"Bus\",, }\n  ]\n}\n"}},
     {"scenes/bad.json: bad JSON at line 3, column 20: syntax error while parsing object key - unexpected "
      "','; "
      "expected string literal"}},
    {"NotASceneFile",
     {{"scenes/bad.json", "[1, 2]"}},
     {"scenes/bad.json: a scene or level file holds {\"objects\": [...]}"}},
    {"ObjectWithoutAName",
     {{"scenes/bad.json", R"({"objects": [{"nmae": "Bus"}]})"}},
     {"scenes/bad.json: /[0]: \"name\" must be a non-empty string"}},
    {"UnknownObjectKey",
     {{"scenes/bad.json", R"({"objects": [{"name": "Bus", "colour": 1}]})"}},
     {"scenes/bad.json: /Bus: unknown key 'colour'; an object takes name, tag, layer, active, transform, "
      "components, children"}},
    {"MissingInclude",
     {{"scenes/bad.json",
       R"({"objects": [{"name": "Levels", "children": [{"include": "levels/career/99.json"}]}]})"}},
     {"scenes/bad.json: /Levels: included file 'levels/career/99.json' not found"}},
    {"SeveralIncludesReadSideBySideAreToldInTheirOrder",
     {{"scenes/bad.json", R"({"objects": [{"include": "levels/a.json"}, {"include": "levels/b.json"},
                                           {"include": "levels/c.json"}, {"include": "levels/a.json"}]})"},
      {"levels/a.json", "{\"objects\": [}"},
      {"levels/c.json", R"({"objects": [{"name": "C", "colour": 1}]})"}},
     {"levels/a.json: bad JSON at line 1, column 14: syntax error while parsing value - unexpected '}'; "
      "expected '[', '{', or a literal",
      "scenes/bad.json: /: included file 'levels/b.json' not found",
      "levels/c.json: /C: unknown key 'colour'; an object takes name, tag, layer, active, transform, "
      "components, children"}},
    {"IncludeCycle",
     {{"scenes/bad.json", R"({"objects": [{"include": "levels/a.json"}]})"},
      {"levels/a.json", R"({"objects": [{"include": "levels/b.json"}]})"},
      {"levels/b.json", R"({"objects": [{"include": "./levels/a.json"}]})"}},
     {"levels/b.json: /: include cycle: levels/a.json -> levels/b.json -> levels/a.json"}},
    {"LevelIncludingItsScene",
     {{"scenes/bad.json", R"({"objects": [{"include": "levels/a.json"}]})"},
      {"levels/a.json", R"({"objects": [{"include": "scenes/bad.json"}]})"}},
     {"levels/a.json: /: include cycle: scenes/bad.json -> levels/a.json -> scenes/bad.json"}},
    {"IncludeLeavingTheFolder",
     {{"scenes/bad.json", R"({"objects": [{"include": "../outside.json"}]})"}, {"../outside.json", "{}"}},
     {"scenes/bad.json: /: path '../outside.json' leaves the content folder"}},
    {"IncludeLeavingTheFolderOnTheWay",
     {{"scenes/bad.json", R"({"objects": [{"include": "levels/../../outside.json"}]})"}},
     {"scenes/bad.json: /: path 'levels/../../outside.json' leaves the content folder"}},
    {"AbsoluteInclude",
     {{"scenes/bad.json", R"({"objects": [{"include": "/etc/hostname"}]})"}},
     {"scenes/bad.json: /: path '/etc/hostname' must be relative to the content folder"}},
    {"PrefabLeavingTheFolder",
     {{"scenes/bad.json", R"({"objects": [{"prefab": "../p.json", "name": "P"}]})"}},
     {"scenes/bad.json: /P: path '../p.json' leaves the content folder"}},
    {"MissingPrefab",
     {{"scenes/bad.json", R"({"objects": [{"prefab": "prefabs/none.json", "name": "P1"}]})"}},
     {"scenes/bad.json: /P1: prefab 'prefabs/none.json' not found"}},
    {"PrefabInstantiatingItself",
     {{"scenes/bad.json", R"({"objects": [{"prefab": "prefabs/p.json"}]})"},
      {"prefabs/p.json",
       R"({"object": {"name": "P", "children": [{"prefab": "prefabs/p.json", "name": "Q"}]}})"}},
     {"prefabs/p.json: /P/Q: prefab cycle: prefabs/p.json -> prefabs/p.json"}},
    {"ErrorInAnIncludedLevel",
     {{"scenes/bad.json",
       R"({"objects": [{"name": "Levels", "children": [{"include": "levels/career/01.json"}]}]})"},
      {"levels/career/01.json",
       R"({"objects": [{"name": "Level01", "children": [{"name": "Bus", "components": [{"class": "Rocket"}]}]}]})"}},
     {"levels/career/01.json: /Levels/Level01/Bus: unknown class 'Rocket'"}},
    {"ReferenceOutOfAPrefabUsedTwice",
     {{"scenes/bad.json", R"({"objects": [{"prefab": "prefabs/p.json", "name": "A"},
                                          {"prefab": "prefabs/p.json", "name": "B"}]})"},
      {"prefabs/p.json",
       R"({"object": {"name": "Passenger", "components": [{"class": "Driver", "fields": {"target": "../A"}}]}})"}},
     {"prefabs/p.json: /Passenger: Driver.target: '../A' leads out of the prefab"}},
    {"OverrideOfAClassThePrefabLacks",
     {{"scenes/bad.json",
       R"({"objects": [{"prefab": "prefabs/p.json", "name": "P1", "fields": {"Driver": {"lives": 1}}}]})"},
      {"prefabs/p.json", kPrefab}},
     {"scenes/bad.json: /P1: prefab 'prefabs/p.json' has no Driver on its root object"}},
    {"OverrideOfTheWrongType",
     {{"scenes/bad.json",
       R"({"objects": [{"prefab": "prefabs/p.json", "name": "P1", "fields": {"Stop": {"order": "first"}}}]})"},
      {"prefabs/p.json", kPrefab}},
     {"scenes/bad.json: /P1: Stop.order: expected a whole number, got a string"}},
    {"MissingAsset",
     {{"scenes/bad.json", scene(R"("clip": "sounds/none", "clips": ["sounds/horn", "materials/road"])")}},
     {kBus + "Driver.clip: no asset 'sounds/none' in the resources",
      kBus + "Driver.clips[1]: the asset 'materials/road' is not a Clip"}},
    {"EveryErrorOfTheFileAtOnce",
     {{"scenes/bad.json", scene(R"("target": "/Nowhere", "spede": 1, "mode": "Fastest")",
                                R"(, {"name": "Rocket", "components": [{"class": "Rocket"}]})")}},
     {kBus + "Driver has no field 'spede'",
      kBus + "Driver.mode: 'Fastest' is not one of Slow (0), Fast (1), Reverse (5)",
      "scenes/bad.json: /Rocket: unknown class 'Rocket'",
      kBus + "Driver.target: no object '/Nowhere': the scene has no top object named 'Nowhere'"}},
};

// GoogleTest builds a fresh fixture for each row, so no row sees the world or the files of
// another.
class BadFile : public ::testing::TestWithParam<BadCase> {
protected:
    // Prepares what must be in place before a bad file is read: known classes, known assets, and a
    // running scene whose survival can be checked.
    void SetUp() override {
        // Comes before any reading, because a class name that isn't registered would be told as an
        // unknown class and hide the error the row is about. It runs again for each row, so it has
        // to bear repeated calls in one process.
        registerTestClasses();
        // The asset row needs one name that resolves and fits: "sounds/horn" at clips[0] must give
        // no error.
        world.facilities().resources.add("sounds/horn", std::make_shared<Clip>());
        // Exists but is no Clip, so clips[1] must fail on its type, with another text than the
        // missing "sounds/none".
        world.facilities().resources.add("materials/road", std::make_shared<Material>());
        // The scene to fall back on. Its single object, Keeper, occurs in none of the bad files,
        // so finding it alone later proves that nothing was swapped or added.
        world.registerScene({"Before", 0, [](rl::World& w, rl::Scene&, std::string&) {
                                 w.createObject("Keeper");
                                 return true;
                             }});
        // A fatal check: if it fails, GoogleTest skips the test body, which would otherwise look
        // for a scene that never started.
        ASSERT_TRUE(world.switchSceneNow("Before"));
    }
    rl::World world;
    ContentFolder content;
};

// Tries two ways in, reading the file directly and switching to it as a scene. Both must come to
// the same errors, and the world is inspected only after both, so objects left by either would
// show.
TEST_P(BadFile, IsRefusedWithEveryErrorAndTheWorldStaysAsItWas) {
    const BadCase& c = GetParam();
    content.write(c.files);

    // The world's resources are handed over so that asset names can be looked up; without them the
    // asset row would have nothing to check against.
    const rl::SceneData data =
        rl::SceneLoader(content.dir(), &world.facilities().resources).readScene("scenes/bad.json");
    EXPECT_EQ(data.errors(), c.errors);
    // Data with errors must build nothing at all, not just leave out the faulty objects.
    EXPECT_TRUE(data.build(world).empty());

    // Loaded as a scene, it fails with all of it in the world's log and leaves the scene before in place.
    LogCapture log;
    // Takes build index 1, as 0 belongs to the scene already running.
    world.registerScene(rl::sceneFromFile("Bad", 1, "scenes/bad.json", content.dir()));
    EXPECT_FALSE(world.switchSceneNow("Bad"));
    EXPECT_EQ(world.activeScene()->name(), "Before");
    // Also covers the direct build above, since it was given this same world.
    EXPECT_EQ(objectPaths(world), std::vector<std::string>{"Keeper"});
    // The log holds all errors of a row in one message, parted by line breaks. With two errors e1
    // and e2 the text is e1, a break, e2: the first is added while the string is still empty and
    // so gets no break before it.
    std::string joined;
    for (const auto& e : c.errors) {
        joined += (joined.empty() ? "" : "\n") + e;
    }
    // Looks for a part of the log, so it pins the opening words and the errors in their order but
    // not what may follow them.
    EXPECT_TRUE(log.sink->contains("Scene 'Bad' couldn't be loaded: " + joined));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadCase>& c) {
                             // Names each run after its row instead of its index, so a failure
                             // reads as .../UnknownClass and rows can be added or moved without
                             // renaming the others.
                             return std::string(c.param.name);
                         });

// The file asked for directly obeys the same path rules as an include, but has no including
// object, so its error has the file's own name in front and no object path.
TEST(BadFileName, MainFileOutsideTheFolderOrMissingIsRefused) {
    ContentFolder content;
    const rl::SceneLoader loader(content.dir());
    EXPECT_EQ(loader.readScene("../secret.json").errors(),
              std::vector<std::string>{"../secret.json: path '../secret.json' leaves the content folder"});
    EXPECT_EQ(loader.readScene("/etc/hostname").errors(),
              std::vector<std::string>{
                  "/etc/hostname: path '/etc/hostname' must be relative to the content folder"});
    EXPECT_EQ(loader.readScene("scenes/none.json").errors(),
              std::vector<std::string>{"scenes/none.json: file not found"});
    // A prefab read directly gets the short text of a main file, unlike one missing inside a
    // scene, which is told at the object that uses it.
    EXPECT_EQ(loader.readPrefab("prefabs/none.json").errors(),
              std::vector<std::string>{"prefabs/none.json: file not found"});
}

// Guards the nesting limit. A parser that calls itself once per level would run out of stack on
// such text, so the refusal must come while reading, at the first bracket too many.
TEST(BadFileName, DeepNestingIsRefusedBeforeItCostsTheStack) {
    ContentFolder content;
    // The brackets are balanced, so depth is the one thing wrong with the syntax.
    const std::string deep = "{\"objects\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    // Reads from memory; the path given only labels the errors, and no such file is written.
    const auto errors = rl::SceneLoader(content.dir()).readSceneText("scenes/deep.json", deep).errors();
    // Must be fatal, as the next check reads the first element and an empty list has none.
    ASSERT_EQ(errors.size(), 1u);
    // The column follows from the limit. The text before the brackets is 12 characters and its
    // object is level 1, so 199 brackets, up to column 211, reach level 200. The bracket at column
    // 212 would open level 201 and is refused.
    EXPECT_EQ(errors[0],
              "scenes/deep.json: bad JSON at line 1, column 212: lists and objects nested deeper than 200 "
              "levels");
}

} // namespace

// Levels a scene reads only when their object first comes on ("read": "whenActive" on the include).
#include "SceneDataFixture.h"
#include "rl/scenedata/ContentCheck.h"
#include "rl/scenedata/SceneLoader.h"

using namespace sdtest;

namespace {

// Level01 refers out into the scene and round inside itself; Level02 stands somewhere else and calls
// into the scene. The scene refers into both from an object that stays off (so that its Awake reads
// nothing), and the Bus only names the levels' own objects.
const char* kScene = R"({"objects": [
  {"name": "Bus", "components": [{"class": "Driver", "fields": {"levels": ["/Levels/Level01", "/Levels/Level02"]}}]},
  {"name": "Levels", "children": [
    {"include": "levels/01.json", "read": "whenActive", "name": "Level01"},
    {"include": "levels/02.json", "read": "whenActive", "name": "Level02", "tag": "Track",
     "transform": {"position": [5, 0, 0]}}
  ]},
  {"name": "Holder", "active": false, "components": [{"class": "Driver", "fields": {
    "target": "/Levels/Level01/Stop1",
    "firstStop": "/Levels/Level02/Stop1",
    "stops": ["/Levels/Level01/Stop2:Stop", null, "/Levels/Level01"]}}]},
  {"name": "Canvas", "children": [{"name": "Panel"}]}
]})";

const char* kLevel01 =
    R"({"objects": [{"name": "Level01", "active": false, "components": [{"class": "FastStop"}],
  "children": [
    {"name": "Stop1", "components": [
      {"class": "Stop", "fields": {"order": 1}},
      {"class": "Driver", "fields": {"target": "/Canvas/Panel", "firstStop": "../Stop2", "levels": [".."]}}]},
    {"name": "Stop2", "active": false, "components": [{"class": "FastStop", "fields": {"order": 2}}]}
  ]}]})";

const char* kLevel02 = R"({"objects": [{"name": "Level02", "active": false, "tag": "Track",
  "transform": {"position": [5, 0, 0]},
  "children": [
    {"name": "Stop1", "transform": {"position": [1, 0, 0]}, "components": [
      {"class": "Stop", "fields": {"order": 21}},
      {"class": "Driver", "fields": {"onTap": [{"target": "/Bus", "class": "Driver", "op": "SetLives", "arg": 7}]}}]}
  ]}]})";

class LaterInclude : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestClasses();
        content.write(
            {{"scenes/s.json", kScene}, {"levels/01.json", kLevel01}, {"levels/02.json", kLevel02}});
        world.registerScene(rl::sceneFromFile("S", 0, "scenes/s.json", content.dir()));
    }
    rl::GameObject* at(const std::string& path) const {
        for (rl::GameObject* root : world.allRoots()) {
            if (root->name() == path.substr(0, path.find('/'))) {
                // Straight down the children, so that looking never reads a level.
                rl::GameObject* o = root;
                std::string rest = path.find('/') == std::string::npos ? "" : path.substr(path.find('/') + 1);
                while (o && !rest.empty()) {
                    const std::string part = rest.substr(0, rest.find('/'));
                    rest = rest.find('/') == std::string::npos ? "" : rest.substr(rest.find('/') + 1);
                    rl::GameObject* next = nullptr;
                    for (rl::GameObject* c : o->children()) {
                        next = c->name() == part ? c : next;
                    }
                    o = next;
                }
                return o;
            }
        }
        return nullptr;
    }
    const Driver& holder() const { return *at("Holder")->GetComponent<Driver>(); }

    rl::World world;
    ContentFolder content;
};

TEST_F(LaterInclude, ALevelIsReadWhenItFirstComesOnAndNotBefore) {
    ASSERT_TRUE(world.switchSceneNow("S"));
    rl::GameObject* level1 = at("Levels/Level01");
    rl::GameObject* level2 = at("Levels/Level02");
    ASSERT_NE(level1, nullptr);
    ASSERT_NE(level2, nullptr);
    // At load each level is its object alone, named and placed as its entry says, off.
    EXPECT_EQ(objectPaths(world),
              (std::vector<std::string>{"Bus", "Levels", "Levels/Level01", "Levels/Level02", "Holder",
                                        "Canvas", "Canvas/Panel"}));
    EXPECT_TRUE(level1->contentsPending());
    EXPECT_FALSE(level1->activeSelf());
    EXPECT_EQ(level2->tag(), "Track");
    EXPECT_EQ(level2->transform().localPosition(), rl::Vec3(5, 0, 0));
    EXPECT_EQ(at("Bus")->GetComponent<Driver>()->sawInAwake, "-/-/2/Level01");
    EXPECT_TRUE(level1->contentsPending()) << "naming the level object itself reads nothing";

    // What is read is the file as it is when the level comes on, not as it was at load.
    std::string changed = kLevel01;
    changed.replace(changed.find("\"order\": 1}"), 11, "\"order\": 11}");
    content.write("levels/01.json", changed);
    level1->SetActive(true);
    EXPECT_FALSE(level1->contentsPending());
    EXPECT_EQ(objectPaths(world),
              (std::vector<std::string>{"Bus", "Levels", "Levels/Level01", "Levels/Level01/Stop1",
                                        "Levels/Level01/Stop2", "Levels/Level02", "Holder", "Canvas",
                                        "Canvas/Panel"}));
    rl::GameObject* stop1 = at("Levels/Level01/Stop1");
    ASSERT_NE(stop1, nullptr);
    const Stop* first = stop1->GetComponent<Stop>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->order, 11);
    EXPECT_TRUE(stop1->activeInHierarchy());
    EXPECT_FALSE(at("Levels/Level01/Stop2")->activeSelf());
    // The file's top object is the level object: its components are on it, and woke with it.
    ASSERT_NE(level1->GetComponent<FastStop>(), nullptr);
    EXPECT_TRUE(level1->GetComponent<FastStop>()->hasAwoken());
    // Paths out of the level into the scene, and round inside it.
    const Driver* inner = stop1->GetComponent<Driver>();
    EXPECT_EQ(inner->sawInAwake, "Panel/Stop2/1/Level01");
    EXPECT_EQ(inner->firstStop.get(), at("Levels/Level01/Stop2")->GetComponent<FastStop>());
    EXPECT_TRUE(level2->contentsPending());

    // The scene's references into a level read find what it made; one into a level not read yet has
    // that level made (off, as it is) when it is read.
    EXPECT_EQ(holder().target.get(), stop1);
    ASSERT_EQ(holder().stops.size(), 3u);
    EXPECT_EQ(holder().stops[0].get(), at("Levels/Level01/Stop2")->GetComponent<FastStop>());
    EXPECT_EQ(holder().stops[1].get(), nullptr);
    EXPECT_EQ(holder().stops[2].get(), level1->GetComponent<FastStop>());
    EXPECT_TRUE(level2->contentsPending());
    const Stop* far = holder().firstStop.get();
    EXPECT_FALSE(level2->contentsPending());
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->gameObject(), at("Levels/Level02/Stop1"));
    EXPECT_EQ(far->order, 21);
    EXPECT_FALSE(far->gameObject()->activeInHierarchy());
    EXPECT_FALSE(far->hasAwoken());
    EXPECT_NEAR(far->transform().position().x, 6.0f, 1e-6f);
    // Its bound call reaches the scene.
    far->gameObject()->GetComponent<Driver>()->onTap.invoke();
    EXPECT_EQ(at("Bus")->GetComponent<Driver>()->lives, 7);
}

// A level made later takes the identities kept for it where it stands in the scene: what it makes
// sorts between its own object and the next one's, and before everything after it, as if it had been
// made with the scene (contacts, pools and anything else ordered by identity come out the same).
TEST_F(LaterInclude, WhatALevelMakesSortsWhereItStandsInTheScene) {
    ASSERT_TRUE(world.switchSceneNow("S"));
    auto id = [this](const std::string& path) -> rl::InstanceId {
        const rl::GameObject* o = at(path);
        return o ? o->instanceId() : -1;
    };
    const rl::InstanceId level1 = id("Levels/Level01");
    const rl::InstanceId level2 = id("Levels/Level02");
    const rl::InstanceId holderId = id("Holder");
    at("Levels/Level02")->SetActive(true);
    at("Levels/Level01")->SetActive(true);
    const rl::InstanceId later = world.createObject("Later")->instanceId();
    const rl::InstanceId stop1 = id("Levels/Level01/Stop1");
    const rl::InstanceId stop2 = id("Levels/Level01/Stop2");
    const rl::InstanceId level2Stop = id("Levels/Level02/Stop1");
    const Stop* stop1Stop = at("Levels/Level01/Stop1")->GetComponent<Stop>();
    ASSERT_NE(stop1Stop, nullptr);
    EXPECT_LT(level1, stop1);
    EXPECT_LT(stop1, stop2);
    EXPECT_LT(stop1, stop1Stop->instanceId());
    EXPECT_LT(stop2, level2);
    EXPECT_LT(level2, level2Stop);
    EXPECT_LT(level2Stop, holderId);
    EXPECT_LT(holderId, later);
}

// The next level within the same scene: one level goes off, another comes on and is read then; a level
// that comes on again is not read again.
TEST_F(LaterInclude, ALevelSwitchedToLaterInTheSameSceneIsReadThen) {
    ASSERT_TRUE(world.switchSceneNow("S"));
    rl::GameObject* level1 = at("Levels/Level01");
    rl::GameObject* level2 = at("Levels/Level02");
    level1->SetActive(true);
    world.frame();
    EXPECT_TRUE(level2->contentsPending());
    level1->SetActive(false);
    level2->SetActive(true);
    world.frame();
    EXPECT_FALSE(level2->contentsPending());
    const Stop* stop = at("Levels/Level02/Stop1")->GetComponent<Stop>();
    EXPECT_TRUE(stop->hasAwoken());
    EXPECT_TRUE(stop->isActiveAndEnabled());
    EXPECT_FALSE(at("Levels/Level01/Stop1")->activeInHierarchy());
    const std::size_t objects = objectPaths(world).size();
    level2->SetActive(false);
    level1->SetActive(true);
    EXPECT_EQ(objectPaths(world).size(), objects);
    EXPECT_TRUE(at("Levels/Level01/Stop1")->activeInHierarchy());
    // A path that reaches into a level is what finds it: the scenario runner and tools look that way.
    world.switchSceneNow("S");
    EXPECT_TRUE(at("Levels/Level02")->contentsPending());
    EXPECT_EQ(at("Levels")->find("Level02/Stop1")->name(), "Stop1");
    EXPECT_FALSE(at("Levels/Level02")->contentsPending());
}

// A level file with something wrong is told when it is read, naming the file and what is wrong; the
// scene goes on with the level's object empty, and references into it read as empty.
TEST_F(LaterInclude, ErrorsInALevelReadLaterAreToldAndItStaysEmpty) {
    struct Case {
        const char* what;
        std::string file; // levels/01.json
        std::string said;
    };
    std::string badOut = kLevel01;
    badOut.replace(badOut.find("/Canvas/Panel"), 13, "/Canvas/Pane");
    std::string renamed = kLevel01;
    renamed.replace(renamed.find("\"Level01\""), 9, "\"LevelOne\"");
    std::string on = kLevel01;
    on.replace(on.find("\"active\": false"), 15, "\"active\": true");
    const std::vector<Case> cases = {
        {"not JSON", "{\"objects\": [",
         "levels/01.json: bad JSON at line 1, column 14: syntax error while parsing "
         "value - unexpected end of input; expected '[', '{', or a literal"},
        {"an unknown class",
         R"({"objects": [{"name": "Level01", "active": false, "components": [{"class": "Rocket"}]}]})",
         "levels/01.json: /Levels/Level01: unknown class 'Rocket'"},
        {"a path out of the level that names nothing", badOut,
         "levels/01.json: /Levels/Level01/Stop1: Driver.target: no object '/Canvas/Pane': '/Canvas' has no "
         "child named 'Pane'"},
        {"a top object of another name", renamed,
         "levels/01.json: /Levels/LevelOne: the top object must be named 'Level01', as its include entry "
         "says"},
        {"a top object that is on", on,
         "levels/01.json: /Levels/Level01: \"active\" must be false: the object stays off until it is read"},
        {"two top objects",
         R"({"objects": [{"name": "Level01", "active": false}, {"name": "Level01b", "active": false}]})",
         "levels/01.json: a level read when its object first comes on holds one top object ('Level01', as "
         "its "
         "include entry says); this file holds 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        content.write("levels/01.json", c.file);
        ASSERT_TRUE(world.switchSceneNow("S"));
        LogCapture log;
        rl::GameObject* level1 = at("Levels/Level01");
        level1->SetActive(true);
        EXPECT_TRUE(level1->activeInHierarchy());
        EXPECT_TRUE(level1->children().empty());
        EXPECT_TRUE(level1->components().empty());
        EXPECT_EQ(holder().target.get(), nullptr);
        EXPECT_EQ(holder().stops[0].get(), nullptr);
        const auto lines = log.sink->entries();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, rl::LogLevel::Error);
        EXPECT_EQ(lines[0].text,
                  "'Levels/Level01' came on, but its level couldn't be made; it stays empty:\n" + c.said);
        // The other level is still good.
        at("Levels/Level02")->SetActive(true);
        EXPECT_EQ(holder().firstStop->order, 21);
    }
}

TEST_F(LaterInclude, AReferenceFromTheSceneThatNamesNothingInTheLevelIsToldWhenItIsRead) {
    std::string scene = kScene;
    scene.replace(scene.find("/Levels/Level01/Stop1"), 21, "/Levels/Level01/Stop9");
    content.write("scenes/s.json", scene);
    ASSERT_TRUE(world.switchSceneNow("S"));
    LogCapture log;
    at("Levels/Level01")->SetActive(true);
    EXPECT_TRUE(log.sink->contains(
        "'Levels/Level01' came on, but its level couldn't be made; it stays empty:\n"
        "scenes/s.json: /Holder: Driver.target: no object '/Levels/Level01/Stop9': '/Levels/Level01' has no "
        "child named 'Stop9'"));
    EXPECT_EQ(holder().target.get(), nullptr);
}

// What the scene file says about such an include is checked at load, as every include is: the entry's
// keys, and that the file is there.
TEST_F(LaterInclude, ABadEntryOrAMissingFileFailsTheSceneAtLoad) {
    struct Case {
        const char* what;
        std::string from, to, said;
    };
    const std::vector<Case> cases = {
        {"no name", R"(, "read": "whenActive", "name": "Level01"})", R"(, "read": "whenActive"})",
         "scenes/s.json: /Levels/[0]: \"name\" must be a non-empty string"},
        {"an unknown way to read", R"("read": "whenActive", "name": "Level01")", R"("read": "later")",
         "scenes/s.json: /Levels/[0]: \"read\" must be \"atLoad\" or \"whenActive\""},
        {"a missing file", "levels/01.json", "levels/gone.json",
         "scenes/s.json: /Levels: included file 'levels/gone.json' not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string scene = kScene;
        scene.replace(scene.find(c.from), c.from.size(), c.to);
        const rl::SceneData data = rl::SceneLoader(content.dir()).readSceneText("scenes/s.json", scene);
        EXPECT_NE(std::find(data.errors().begin(), data.errors().end(), c.said), data.errors().end())
            << ::testing::PrintToString(data.errors());
    }
}

// The content check reads every level with its scene, so that a broken level file is caught though no
// scene load reads it.
TEST_F(LaterInclude, TheContentCheckReadsEveryLevelReadLater) {
    content.write("scenes/index.json",
                  R"({"scenes": [{"name": "S", "buildIndex": 0, "file": "scenes/s.json"}]})");
    EXPECT_EQ(rl::checkContent(content.dir()), std::vector<std::string>{});
    std::string bad = kLevel02;
    bad.replace(bad.find("\"order\": 21"), 11, "\"order\": \"x\"");
    content.write("levels/02.json", bad);
    std::string moved = kLevel01;
    moved.replace(moved.find("\"active\": false,"), 16,
                  "\"active\": false, \"transform\": {\"position\": [0, 1, 0]},");
    content.write("levels/01.json", moved);
    EXPECT_EQ(
        rl::checkContent(content.dir()),
        (std::vector<std::string>{
            "levels/01.json: /Levels/Level01: its transform must be the one its include entry gives "
            "('/Levels/Level01' stands for this file until it is read)",
            "levels/02.json: /Levels/Level02/Stop1: Stop.order: expected a whole number, got a string"}));
    // A scene load reads neither file, so it goes well; the broken level is told when it comes on.
    ASSERT_TRUE(world.switchSceneNow("S"));
}

} // namespace

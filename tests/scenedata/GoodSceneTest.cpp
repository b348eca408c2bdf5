/*
 * Loads a small scene through the loader and checks what comes out: objects, field values,
 * references, bound calls, the moment Awake runs and copies made later. GoodScene writes the files
 * and registers the scene; a test then switches to it and looks objects up with at(). The files
 * are read at the switch and not at registration, so a test can rewrite them between loads.
 * RuntimePrefab uses the same files but a scene built in code, and makes prefab copies through the
 * shared content root.
 */
#include "SceneDataFixture.h"
#include "rl/Facilities.h"
#include "rl/FieldText.h"
#include "rl/scenedata/SceneLoader.h"

#include <cmath>

using namespace sdtest;

namespace {

// The scene includes the level, and both copy the prefab, so one load goes through both ways of
// pulling in a file. Level01 is off, which keeps P1 and its components asleep until a test
// switches it on.
const std::map<std::string, std::string> kGoodContent = {
    {"prefabs/passenger.json", R"({"object": {
  "name": "Passenger", "tag": "Rider",
  "components": [
    {"class": "Stop", "fields": {"order": 1, "caption": "rider"}},
    {"class": "Driver", "fields": {"target": "./Seat", "firstStop": "/Passenger:Stop", "slots": ["Slow"],
     "onTap": [
      {"target": "/Passenger", "class": "Driver", "op": "Follow", "arg": "./Seat"}]}}
  ],
  "children": [{"name": "Seat", "transform": {"position": [0, 1, 0]}}]
}})"},
    {"levels/career/01.json", R"({"objects": [{
  "name": "Level01", "active": false,
  "children": [
    {"name": "Stop1", "components": [{"class": "Stop", "fields": {"order": 1}}]},
    {"name": "Stop2", "components": [{"class": "FastStop", "fields": {"order": 2, "wait": 1.5, "express": false}}]},
    {"prefab": "prefabs/passenger.json", "name": "P1", "transform": {"position": [3, 0, 0]},
     "fields": {"Stop": {"order": 7}, "Driver": {"slots": ["Reverse", 1]}}}
  ]
}]})"},
    {"scenes/good.json", R"({"objects": [
  {"name": "Bus", "tag": "Player", "layer": 3,
   "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
   "components": [{"class": "Driver", "fields": {
     "on": true, "lives": 3, "speed": 12.5, "label": "city", "spawn": [1, 0, -2], "anchor": [0.5, -1], "tint": "#ff800080",
     "mode": "Reverse", "modes": ["Fast", 0, "Reverse", 1], "rawModes": [5, 1], "slots": [],
     "flags": [true, false], "ints": [1, 2, 3], "floats": [0.5, -1], "names": ["a", "b"],
     "points": [[1, 2, 3], [4, 5, 6]],
     "target": "./Wheel",
     "levels": ["/Levels/Level01", null, "../Levels/Level01/P1/Seat"],
     "firstStop": "/Levels/Level01/Stop1",
     "stops": ["/Levels/Level01/Stop1:Stop", {"object": "/Levels/Level01/Stop2", "component": "Stop"}, null],
     "onTap": [{"target": ".", "class": "Driver", "op": "SetLives", "arg": 5},
               {"target": "/Levels/Level01/P1", "class": "Driver", "op": "Follow", "arg": "./Wheel"},
               {"target": ".", "class": "Driver", "op": "Say", "arg": "hello"}],
     "onSlide": [{"target": ".", "class": "Driver", "op": "Boost"}],
     "clip": "sounds/horn", "clips": ["sounds/horn", "sounds/horn"]}},
     {"class": "Stop", "enabled": false}],
   "children": [{"name": "Wheel"}, {"name": "Door", "active": false}]},
  {"name": "Levels", "children": [{"include": "levels/career/01.json"}]},
  {"name": "Canvas", "children": [{"name": "Panel"}, {"name": "Panel"}]},
  {"prefab": "prefabs/passenger.json"}
]})"},
};

class GoodScene : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestClasses();
        content.write(kGoodContent);
        horn = std::make_shared<Clip>();
        // The clip must be in the world's resources before the scene is built, since the scene's
        // clip fields name it by this text.
        world.facilities().resources.add("sounds/horn", horn);
        world.registerScene(rl::sceneFromFile("Good", 0, "scenes/good.json", content.dir()));
    }
    // Picks the first root named like the part before the first slash and gives the rest to
    // find(): "Levels/Level01/P1" becomes the root Levels and find("Level01/P1"). A path without a
    // slash is the root itself. Null when no root matches.
    rl::GameObject* at(const std::string& path) const {
        for (rl::GameObject* root : world.allRoots()) {
            if (root->name() == path.substr(0, path.find('/'))) {
                return path.find('/') == std::string::npos ? root
                                                           : root->find(path.substr(path.find('/') + 1));
            }
        }
        return nullptr;
    }
    rl::World world;
    ContentFolder content;
    std::shared_ptr<Clip> horn;
};

TEST_F(GoodScene, EveryObjectFieldAndReferenceIsAsWritten) {
    ASSERT_TRUE(world.switchSceneNow("Good"));
    // Paths come parents first, in file order, inactive objects included. The included level adds
    // no node for its file.
    EXPECT_EQ(objectPaths(world),
              (std::vector<std::string>{"Bus", "Bus/Wheel", "Bus/Door", "Levels", "Levels/Level01",
                                        "Levels/Level01/Stop1", "Levels/Level01/Stop2", "Levels/Level01/P1",
                                        "Levels/Level01/P1/Seat", "Canvas", "Canvas/Panel", "Canvas/Panel",
                                        "Passenger", "Passenger/Seat"}));

    rl::GameObject* bus = at("Bus");
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->tag(), "Player");
    EXPECT_EQ(bus->layer(), 3);
    EXPECT_EQ(bus->transform().localPosition(), rl::Vec3(1, 2, 3));
    EXPECT_EQ(bus->transform().localScale(), rl::Vec3(2, 2, 2));
    EXPECT_NEAR(bus->transform().localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_TRUE(at("Bus/Wheel")->activeSelf());
    EXPECT_FALSE(at("Bus/Door")->activeSelf());
    EXPECT_FALSE(at("Levels/Level01")->activeSelf());
    EXPECT_FALSE(bus->GetComponent<Stop>()->enabled());

    const Driver* d = bus->GetComponent<Driver>();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->on);
    EXPECT_EQ(d->lives, 3);
    EXPECT_FLOAT_EQ(d->speed, 12.5f);
    EXPECT_EQ(d->label, "city");
    EXPECT_EQ(d->spawn, rl::Vec3(1, 0, -2));
    EXPECT_EQ(d->anchor, rl::Vec2(0.5f, -1));
    // Eight hex digits are red, green, blue and alpha, two each: ff is 255/255 = 1, 80 is 128/255,
    // 00 is 0, and the last 80 is the alpha.
    EXPECT_EQ(d->tint, (rl::Color{1.0f, 128.0f / 255.0f, 0.0f, 128.0f / 255.0f}));
    EXPECT_EQ(d->mode, Mode::Reverse);
    // A list may mix names and numbers: from ["Fast", 0, "Reverse", 1], 0 gives Slow and 1 gives
    // Fast. In rawModes below, 5 gives Reverse, so a number is the enumeration's value and not a
    // position.
    EXPECT_EQ(d->modes, (std::vector<Mode>{Mode::Fast, Mode::Slow, Mode::Reverse, Mode::Fast}));
    EXPECT_EQ(d->rawModes, (std::vector<Mode>{Mode::Reverse, Mode::Fast}));
    EXPECT_TRUE(d->slots.empty());
    EXPECT_EQ(d->flags, (std::vector<bool>{true, false}));
    EXPECT_EQ(d->ints, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(d->floats, (std::vector<float>{0.5f, -1.0f}));
    EXPECT_EQ(d->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(d->points, (std::vector<rl::Vec3>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(d->target.get(), at("Bus/Wheel"));
    ASSERT_EQ(d->levels.size(), 3u);
    EXPECT_EQ(d->levels[0].get(), at("Levels/Level01"));
    // A null entry keeps its place as an empty reference, so the entries after it don't move up.
    EXPECT_EQ(d->levels[1].get(), nullptr);
    // Written as ../Levels/Level01/P1/Seat on the Bus, which is a root: going up from a root leads
    // to the scene's top level, where Levels is found.
    EXPECT_EQ(d->levels[2].get(), at("Levels/Level01/P1/Seat"));
    EXPECT_EQ(d->firstStop.get(), at("Levels/Level01/Stop1")->GetComponent<Stop>());
    ASSERT_EQ(d->stops.size(), 3u);
    EXPECT_EQ(d->stops[0].get(), at("Levels/Level01/Stop1")->GetComponent<Stop>());
    // The entry asks for a Stop and gets the FastStop on Stop2, so a derived class satisfies a
    // reference to its base.
    EXPECT_EQ(d->stops[1].get(), at("Levels/Level01/Stop2")->GetComponent<FastStop>());
    EXPECT_EQ(d->stops[2].get(), nullptr);
    EXPECT_EQ(d->clip, horn);
    EXPECT_EQ(d->clips, (std::vector<std::shared_ptr<Clip>>{horn, horn}));
    const auto* fast = at("Levels/Level01/Stop2")->GetComponent<FastStop>();
    EXPECT_EQ(fast->order, 2);
    EXPECT_FLOAT_EQ(fast->wait, 1.5f);
    EXPECT_FALSE(fast->express);

    // The bound calls: their targets, operations and arguments.
    ASSERT_EQ(d->onTap.calls.size(), 3u);
    EXPECT_EQ(d->onTap.calls[0].target.get(), bus);
    EXPECT_EQ(d->onTap.calls[0].className, "Driver");
    EXPECT_EQ(d->onTap.calls[0].operation, "SetLives");
    // std::get throws if the argument holds another type, so this checks that 5 was kept as an int
    // as well as its value.
    EXPECT_EQ(std::get<int>(d->onTap.calls[0].argument), 5);
    EXPECT_EQ(d->onTap.calls[1].target.get(), at("Levels/Level01/P1"));
    // The path ./Wheel counts from the Bus, which holds the call, and not from P1, which the call
    // is made on: P1 has a Seat but no Wheel.
    EXPECT_EQ(std::get<rl::Ref<rl::GameObject>>(d->onTap.calls[1].argument).get(), at("Bus/Wheel"));
    EXPECT_EQ(std::get<std::string>(d->onTap.calls[2].argument), "hello");
    ASSERT_EQ(d->onSlide.calls.size(), 1u);

    // A prefab copy: renamed, moved, one field overridden; its own references stay inside the copy, even
    // with a copy of the same prefab elsewhere in the scene.
    rl::GameObject* p1 = at("Levels/Level01/P1");
    EXPECT_EQ(p1->tag(), "Rider");
    EXPECT_EQ(p1->transform().localPosition(), rl::Vec3(3, 0, 0));
    EXPECT_EQ(p1->GetComponent<Stop>()->order, 7);
    EXPECT_EQ(p1->GetComponent<Stop>()->caption, "rider");
    // Records keyed by a mode: the override replaces the prefab's list, and each record is fresh but
    // for its key.
    EXPECT_EQ(p1->GetComponent<Driver>()->slots,
              (std::vector<ModeSlot>{{Mode::Reverse, -1, "fresh"}, {Mode::Fast, -1, "fresh"}}));
    EXPECT_EQ(p1->GetComponent<Driver>()->target.get(), at("Levels/Level01/P1/Seat"));
    // The prefab writes this as /Passenger:Stop. The path is taken inside the copy and works
    // though the copy is now called P1; looked up in the scene, it would land on the other copy,
    // the root Passenger.
    EXPECT_EQ(p1->GetComponent<Driver>()->firstStop.get(), p1->GetComponent<Stop>());
    EXPECT_EQ(std::get<rl::Ref<rl::GameObject>>(p1->GetComponent<Driver>()->onTap.calls[0].argument).get(),
              at("Levels/Level01/P1/Seat"));
    rl::GameObject* top = at("Passenger");
    EXPECT_EQ(top->GetComponent<Stop>()->order, 1);
    EXPECT_EQ(top->GetComponent<Driver>()->target.get(), at("Passenger/Seat"));
    EXPECT_EQ(top->GetComponent<Driver>()->firstStop.get(), top->GetComponent<Stop>());
    EXPECT_EQ(top->GetComponent<Driver>()->slots, (std::vector<ModeSlot>{{Mode::Slow, -1, "fresh"}}));

    // A copy made while the game runs holds the same lists.
    const Driver* copied = world.instantiate(*p1)->GetComponent<Driver>();
    EXPECT_EQ(copied->slots, p1->GetComponent<Driver>()->slots);
    EXPECT_EQ(world.instantiate(*bus)->GetComponent<Driver>()->modes, d->modes);
}

TEST_F(GoodScene, BoundCallsRunTheirOperations) {
    ASSERT_TRUE(world.switchSceneNow("Good"));
    Driver* d = at("Bus")->GetComponent<Driver>();
    d->onTap.invoke();
    EXPECT_EQ(d->lives, 5);
    EXPECT_EQ(d->said, "hello");
    // P1 lies under the inactive Level01, yet the call made on it runs.
    EXPECT_EQ(at("Levels/Level01/P1")->GetComponent<Driver>()->followed, at("Bus/Wheel"));
    // Boost has no argument in the file, so it gets the value given to invoke(): 12.5 from the
    // scene plus 2.5 makes 15.
    d->onSlide.invoke(2.5f);
    EXPECT_FLOAT_EQ(d->speed, 15.0f);
}

// Lists of enumeration values as text, as a scenario reads and sets them: names separated by commas.
struct EnumListText {
    const char* field;
    const char* written; // set from this text
    const char* shown;   // and read back as this; null when the text is refused
};

// The rows run in order on one Driver, each starting from what the row before left: the first
// refused row must leave the Reverse,Fast that "5, 1" set. A space after a comma is allowed, but
// an empty item between commas, an unknown name or the wrong case is refused. A list set by number
// reads back as names in modes and as numbers in rawModes. The last row sets the slots checked
// after the loop.
const EnumListText kEnumListTexts[] = {
    {"modes", "Fast,Slow,Reverse", "Fast,Slow,Reverse"},
    {"modes", "", ""},
    {"modes", "5, 1", "Reverse,Fast"},
    {"modes", "Fast,Fastest", nullptr}, // refused whole: the list stays as it was
    {"modes", "Fast,,Slow", nullptr},
    {"modes", "fast", nullptr},
    {"rawModes", "1,5", "1,5"},
    {"slots", "Reverse,Slow", "Reverse,Slow"},
};

TEST_F(GoodScene, EnumListsReadAndSetAsText) {
    ASSERT_TRUE(world.switchSceneNow("Good"));
    Driver* d = at("Bus")->GetComponent<Driver>();
    const rl::ClassInfo* info = rl::ClassRegistry::instance().find("Driver");
    EXPECT_EQ(rl::fieldToText(rl::accessOf(*info->findField("modes"), *d)), "Fast,Slow,Reverse,Fast");
    EXPECT_EQ(rl::fieldToText(rl::accessOf(*info->findField("slots"), *d)), "");
    for (const EnumListText& c : kEnumListTexts) {
        SCOPED_TRACE(std::string(c.field) + " = '" + c.written + "'");
        const rl::FieldAccess field = rl::accessOf(*info->findField(c.field), *d);
        // Taken before the set, so that a refused row can be compared with it. If the field had no
        // text at all, "?" would make that comparison fail instead of passing as unchanged.
        const std::string before = rl::fieldToText(field).value_or("?");
        std::string why;
        EXPECT_EQ(rl::fieldFromText(field, c.written, why), c.shown != nullptr);
        EXPECT_EQ(rl::fieldToText(field), c.shown ? c.shown : before);
        if (c.shown) {
            EXPECT_TRUE(rl::fieldEquals(field, c.written));
        } else {
            EXPECT_EQ(why, "expected members of the enumeration separated by commas");
        }
    }
    // Set from text, the records are fresh but for their keys, as when set from scene data.
    EXPECT_EQ(d->slots, (std::vector<ModeSlot>{{Mode::Reverse, -1, "fresh"}, {Mode::Slow, -1, "fresh"}}));
    // 5 and Reverse are the same key, so the text is compared by the values it gives and not
    // letter by letter. The next line shows that order counts too.
    EXPECT_TRUE(rl::fieldEquals(rl::accessOf(*info->findField("slots"), *d), "5,Slow"));
    EXPECT_FALSE(rl::fieldEquals(rl::accessOf(*info->findField("slots"), *d), "Slow,Reverse"));
}

// Driver fills sawInAwake during Awake with the target's name, the name of firstStop's object, the
// number of levels and the first level's name, with - for a missing one. A reference not yet set
// when Awake runs would show as a gap in this text.
TEST_F(GoodScene, AwakeComesOnlyOnceTheWholeSceneIsMadeAndSet) {
    ASSERT_TRUE(world.switchSceneNow("Good"));
    // The bus is made first, yet its Awake already sees the level made after it.
    EXPECT_EQ(at("Bus")->GetComponent<Driver>()->sawInAwake, "Wheel/Stop1/3/Level01");
    EXPECT_EQ(at("Passenger")->GetComponent<Driver>()->sawInAwake, "Seat/Passenger/0/-");
    // What lies under an inactive level root sleeps until the level is switched on.
    Driver* inLevel = at("Levels/Level01/P1")->GetComponent<Driver>();
    EXPECT_FALSE(inLevel->hasAwoken());
    // Awake runs inside SetActive, before it returns: the next line looks without running a frame.
    at("Levels/Level01")->SetActive(true);
    EXPECT_EQ(inLevel->sawInAwake, "Seat/P1/0/-");
}

TEST_F(GoodScene, AChangedFileShowsAtTheNextLoad) {
    ASSERT_TRUE(world.switchSceneNow("Good"));
    content.write("levels/career/01.json",
                  R"({"objects": [{"name": "Level01", "children": [{"name": "NewStop"}]}]})");
    content.write("scenes/good.json",
                  R"({"objects": [{"name": "Levels", "children": [{"include": "levels/career/01.json"}]}]})");
    // Switching to the scene that is already running loads it afresh. The old objects go, and both
    // the scene file and the level it includes are read again, so neither may be kept from the
    // first load.
    ASSERT_TRUE(world.switchSceneNow("Good"));
    EXPECT_EQ(objectPaths(world),
              (std::vector<std::string>{"Levels", "Levels/Level01", "Levels/Level01/NewStop"}));
}

TEST_F(GoodScene, ReadOnceBuildsAsOftenAsAsked) {
    const rl::SceneData data = rl::SceneLoader(content.dir()).readScene("scenes/good.json");
    ASSERT_TRUE(data.ok()) << data.errors().front();
    EXPECT_EQ(data.files(), (std::vector<std::string>{"scenes/good.json", "levels/career/01.json",
                                                      "prefabs/passenger.json"}));
    // Without the world's resources when read, the build finds the assets in the world it builds into.
    const auto first = data.build(world);
    const auto second = data.build(world);
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_NE(first[0], second[0]);
    // A reference in the second build must lead to the second's own Wheel and not back to the
    // first's.
    EXPECT_EQ(second[0]->GetComponent<Driver>()->target.get(), second[0]->find("Wheel"));
    EXPECT_EQ(second[0]->GetComponent<Driver>()->clip, horn);
}

// Copies made while the game runs.
class RuntimePrefab : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestClasses();
        content.write(kGoodContent);
        rl::setContentRoot(content.dir());
        world.registerScene({"Running", 0, [](rl::World& w, rl::Scene&, std::string&) {
                                 w.createObject("Holder");
                                 return true;
                             }});
        ASSERT_TRUE(world.switchSceneNow("Running"));
    }
    // instantiatePrefab takes no folder and reads from this root, which outlives the fixture.
    // Setting it again keeps later tests in the same process from reading this test's folder.
    void TearDown() override { rl::setContentRoot("content"); }
    rl::World world;
    ContentFolder content;
};

TEST_F(RuntimePrefab, ACopyWakesWholeWithItsReferencesSet) {
    rl::GameObject* holder = world.find("Holder");
    rl::GameObject* copy = rl::instantiatePrefab(world, "prefabs/passenger.json", holder);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), holder);
    EXPECT_EQ(copy->path(), "Holder/Passenger");
    Driver* d = copy->GetComponent<Driver>();
    EXPECT_TRUE(d->hasAwoken());
    EXPECT_EQ(d->sawInAwake, "Seat/Passenger/0/-");
    EXPECT_EQ(d->target.get(), copy->find("Seat"));

    rl::GameObject* atTop = rl::instantiatePrefab(world, "prefabs/passenger.json");
    ASSERT_NE(atTop, nullptr);
    EXPECT_EQ(atTop->parent(), nullptr);
    EXPECT_EQ(atTop->scene(), world.activeScene());
}

TEST_F(RuntimePrefab, ACopyUnderAnInactiveParentSleepsUntilItIsOn) {
    rl::GameObject* holder = world.find("Holder");
    holder->SetActive(false);
    rl::GameObject* copy = rl::instantiatePrefab(world, "prefabs/passenger.json", holder);
    ASSERT_NE(copy, nullptr);
    // The copy's own flag is on and only the parent keeps it asleep, so switching the parent on is
    // enough to wake it.
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_FALSE(copy->GetComponent<Driver>()->hasAwoken());
    holder->SetActive(true);
    EXPECT_EQ(copy->GetComponent<Driver>()->sawInAwake, "Seat/Passenger/0/-");
}

TEST_F(RuntimePrefab, ABadPrefabMakesNothingAndSaysWhy) {
    content.write("prefabs/bad.json", R"({"object": {"name": "X", "components": [{"class": "Rocket"}]}})");
    LogCapture log;
    EXPECT_EQ(rl::instantiatePrefab(world, "prefabs/bad.json"), nullptr);
    EXPECT_EQ(rl::instantiatePrefab(world, "../bad.json"), nullptr);
    EXPECT_EQ(objectPaths(world), std::vector<std::string>{"Holder"});
    // The first line names the prefab as it was asked for; what follows gives the file, the
    // object's path where there is one, and what is wrong.
    EXPECT_TRUE(log.sink->contains(
        "Prefab 'prefabs/bad.json' couldn't be made:\nprefabs/bad.json: /X: unknown class 'Rocket'"));
    EXPECT_TRUE(log.sink->contains(
        "Prefab '../bad.json' couldn't be made:\n../bad.json: path '../bad.json' leaves the content folder"));
}

} // namespace

#include "Probe.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace rltest;

namespace {

struct LifeCase {
    const char* name;
    std::function<void(rl::World&, Journal&)> run;
    std::vector<std::string> expected;
};

// Cases show by name in test listings.
void PrintTo(const LifeCase& c, std::ostream* os) {
    *os << c.name;
}

// A scene "Level" with root A (child B) and an inactive root C (child D), each with a probe.
void registerLevel(rl::World& w, Journal& j) {
    w.registerScene({"Level", 2, [&j](rl::World& world, rl::Scene&, std::string&) {
                         auto* a = world.createObject("A");
                         probe(a, j);
                         auto* b = world.createObject("B", a);
                         probe(b, j);
                         auto* c = world.createObject("C");
                         c->SetActive(false);
                         probe(c, j);
                         auto* d = world.createObject("D", c);
                         probe(d, j);
                         return true;
                     }});
}

class LifecycleTable : public ::testing::TestWithParam<LifeCase> {};

TEST_P(LifecycleTable, CallsComeInOrder) {
    registerTestClasses();
    Journal j;
    rl::World w;
    registerLevel(w, j);
    GetParam().run(w, j);
    EXPECT_EQ(j.lines, GetParam().expected);
}

const LifeCase kCases[] = {
    {"LoadedSceneWakesActiveObjectsOnly",
     [](rl::World& w, Journal&) { ASSERT_TRUE(w.switchSceneNow("Level")); },
     {"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable"}},
    {"StartComesBeforeTheFirstUpdateOnTheNextFrame",
     [](rl::World& w, Journal& j) {
         w.switchSceneNow("Level");
         j.clear();
         w.frame();
         j.add("frame1");
         w.frame();
     },
     {"A:Start", "B:Start", "frame1"}},
    {"InactiveObjectWakesWhenFirstActivated",
     [](rl::World& w, Journal& j) {
         w.switchSceneNow("Level");
         w.frame();
         j.clear();
         w.find("A")->scene()->roots()[1]->SetActive(true);
         w.frame();
     },
     {"C:Awake", "C:OnEnable", "D:Awake", "D:OnEnable", "C:Start", "D:Start"}},
    {"DeactivatingAParentDisablesTheWholeTree",
     [](rl::World& w, Journal& j) {
         w.switchSceneNow("Level");
         w.frame();
         j.clear();
         w.find("A")->SetActive(false);
         w.frame();
     },
     {"A:OnDisable", "B:OnDisable"}},
    {"ReactivationCallsOnEnableButNeverAwakeOrStartAgain",
     [](rl::World& w, Journal& j) {
         w.switchSceneNow("Level");
         w.frame();
         auto* a = w.find("A");
         a->SetActive(false);
         j.clear();
         a->SetActive(true);
         w.frame();
     },
     {"A:OnEnable", "B:OnEnable"}},
    {"ChildOfInactiveParentStaysAsleepWhenItsOwnFlagChanges",
     [](rl::World& w, Journal& j) {
         w.switchSceneNow("Level");
         w.frame();
         j.clear();
         auto* c = w.activeScene()->roots()[1];
         auto* d = c->find("D");
         d->SetActive(false);
         d->SetActive(true);
         w.frame();
         j.add(d->activeInHierarchy() ? "D active" : "D inactive");
     },
     {"D inactive"}},
    {"DisabledComponentWakesButDoesNotEnableOrStart",
     [](rl::World& w, Journal& j) {
         auto* o = w.createObject("E");
         o->SetActive(false);
         auto* p = probe(o, j);
         p->setEnabled(false);
         o->SetActive(true);
         w.frame();
         p->setEnabled(true);
         w.frame();
     },
     {"E:Awake", "E:OnEnable", "E:Start"}},
    {"ComponentAddedAtRunTimeWakesAtOnce",
     [](rl::World& w, Journal& j) {
         auto* o = w.createObject("F");
         probe(o, j);
         j.add("added");
         w.frame();
     },
     {"F:Awake", "F:OnEnable", "added", "F:Start"}},
    {"DestroyAtTheEndOfTheFrame",
     [](rl::World& w, Journal& j) {
         w.switchSceneNow("Level");
         w.frame();
         j.clear();
         w.destroy(w.find("A"));
         j.add("asked");
         w.frame();
         j.add(w.find("A") ? "A still there" : "A gone");
     },
     {"asked", "A:OnDisable", "B:OnDisable", "A:OnDestroy", "B:OnDestroy", "A gone"}},
    {"AnInactiveObjectIsDestroyedWithoutDisable",
     [](rl::World& w, Journal& j) {
         w.switchSceneNow("Level");
         w.frame();
         auto* a = w.find("A");
         a->SetActive(false);
         j.clear();
         w.destroy(a);
         w.frame();
     },
     {"A:OnDestroy", "B:OnDestroy"}},
    {"SceneChangeEndsTheOldSceneBeforeTheNewOneWakes",
     [](rl::World& w, Journal& j) {
         w.switchSceneNow("Level");
         w.frame();
         j.clear();
         w.loadScene("Level");
         j.add("asked");
         w.frame();
     },
     {"asked", "A:OnDisable", "B:OnDisable", "A:OnDestroy", "B:OnDestroy", "A:Awake", "A:OnEnable", "B:Awake",
      "B:OnEnable", "A:Start", "B:Start"}},
    {"ApplicationPauseReachesAwokenComponentsOfActiveObjects",
     [](rl::World& w, Journal& j) {
         w.switchSceneNow("Level");
         j.clear();
         w.setApplicationPaused(true);
         w.setApplicationPaused(false);
     },
     {"A:Pause", "B:Pause", "A:Resume", "B:Resume"}},
    {"ReparentingUnderAnInactiveObjectDisables",
     [](rl::World& w, Journal& j) {
         w.switchSceneNow("Level");
         w.frame();
         j.clear();
         auto* c = w.activeScene()->roots()[1];
         w.find("B")->setParent(c);
     },
     {"B:OnDisable"}},
};

INSTANTIATE_TEST_SUITE_P(Life, LifecycleTable, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Lifecycle, UpdateLateUpdateAndFixedStepsFollowTheirClocks) {
    registerTestClasses();
    Journal j;
    rl::World w;
    auto* p = probe(w.createObject("P"), j);
    // 1/60 s frames, 1/50 s physics: 60 frames are exactly one second, 50 steps.
    w.runFrames(60);
    EXPECT_EQ(p->updates, 60);
    EXPECT_EQ(p->lateUpdates, 60);
    EXPECT_EQ(p->fixedUpdates, 50);
    w.setTimeScale(0);
    w.runFrames(30);
    EXPECT_EQ(p->updates, 90) << "per-frame calls go on at time scale 0";
    EXPECT_EQ(p->fixedUpdates, 50) << "physics stands still at time scale 0";
}

TEST(Lifecycle, DisabledComponentGetsNoPerFrameCalls) {
    registerTestClasses();
    Journal j;
    rl::World w;
    auto* p = probe(w.createObject("P"), j);
    w.frame();
    p->setEnabled(false);
    w.runFrames(5);
    EXPECT_EQ(p->updates, 1);
    p->setEnabled(true);
    w.runFrames(5);
    EXPECT_EQ(p->updates, 6);
}

// The per-frame calls reach components in the order they woke, however many of them were destroyed,
// disabled or switched off and on between frames, and whatever the call lists did to close the gaps.
TEST(Lifecycle, PerFrameCallsKeepTheOrderComponentsWokeInThroughChurn) {
    registerTestClasses();
    Journal j;
    rl::World w;
    std::vector<rl::GameObject*> objects;
    std::vector<Probe*> probes;
    for (int i = 0; i < 24; ++i) {
        objects.push_back(w.createObject("P" + std::to_string(i)));
        probes.push_back(probe(objects.back(), j));
        probes.back()->logUpdates = true;
    }
    w.frame();
    // Frame by frame: a third destroyed (the lists' gaps get closed), some disabled and enabled again,
    // some objects switched off and on again, and new ones added at the end.
    for (int i = 0; i < 24; i += 3) {
        w.destroy(objects[static_cast<std::size_t>(i)]);
    }
    probes[1]->setEnabled(false);
    objects[4]->SetActive(false);
    w.frame();
    probes[1]->setEnabled(true);
    objects[4]->SetActive(true);
    probes[7]->setEnabled(false);
    auto* late = w.createObject("Late");
    probe(late, j)->logUpdates = true;
    w.frame(); // Late starts here
    j.clear();
    w.frame();
    std::vector<std::string> updates;
    for (const std::string& line : j.lines) {
        if (line.size() > 7 && line.compare(line.size() - 7, 7, ":Update") == 0) {
            updates.push_back(line.substr(0, line.size() - 7));
        }
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 24; ++i) {
        if (i % 3 != 0 && i != 7) {
            expected.push_back("P" + std::to_string(i));
        }
    }
    expected.push_back("Late");
    EXPECT_EQ(updates, expected);
}

// A component whose Update makes objects while the Update list is being walked: they wake at once
// and join the lists while the walk goes on, and one of them is switched off before the walk is over.
class Spawner : public rl::Component {
public:
    Journal* journal = nullptr;
    std::vector<Probe*> made;
    int toMake = 0;
    bool switchSceneNow = false;
    void Update() override {
        for (int i = 0; i < toMake; ++i) {
            rl::GameObject* o = world().createObject("J" + std::to_string(made.size()));
            made.push_back(probe(o, *journal));
            made.back()->logUpdates = true;
        }
        if (toMake >= 2) {
            made[made.size() - static_cast<std::size_t>(toMake) + 1]->setEnabled(false);
        }
        toMake = 0;
        if (switchSceneNow) {
            switchSceneNow = false;
            world().switchSceneNow("Next"); // everything of the scene goes at once, mid-walk
        }
    }
};

std::vector<std::string> updatesIn(const Journal& j) {
    std::vector<std::string> updates;
    for (const std::string& line : j.lines) {
        if (line.size() > 7 && line.compare(line.size() - 7, 7, ":Update") == 0) {
            updates.push_back(line.substr(0, line.size() - 7));
        }
    }
    return updates;
}

// Components woken while a list is walked wait for the next walk and then take their places in the
// order they woke, behind everything already listed, whether or not the walk is one that closes the
// list's gaps (many destroyed the frame before); one switched off during the walk is left out until
// it is switched on again, and then called in its own place.
TEST(Lifecycle, ComponentsWokenDuringAWalkJoinBehindItInTheOrderTheyWoke) {
    registerTestClasses();
    for (const bool manyGaps : {false, true}) {
        SCOPED_TRACE(manyGaps ? "the walk closes gaps" : "a plain walk");
        Journal j;
        rl::World w;
        std::vector<rl::GameObject*> objects;
        for (int i = 0; i < 16; ++i) {
            objects.push_back(w.createObject("P" + std::to_string(i)));
            probe(objects.back(), j)->logUpdates = true;
        }
        auto* spawner = w.createObject("S")->AddComponent<Spawner>();
        spawner->journal = &j;
        auto* tail = w.createObject("Tail");
        probe(tail, j)->logUpdates = true;
        w.frame();
        std::vector<std::string> expected;
        for (int i = 0; i < 16; ++i) {
            if (manyGaps && i % 2 == 0) {
                w.destroy(objects[static_cast<std::size_t>(i)]);
            } else {
                expected.push_back("P" + std::to_string(i));
            }
        }
        expected.push_back("Tail");
        w.frame(); // the destroyed leave their tombstones
        spawner->toMake = 3;
        j.clear();
        w.frame();
        EXPECT_EQ(updatesIn(j), expected) << "the newcomers wait for the next frame";
        j.clear();
        w.frame(); // they start
        j.clear();
        w.frame();
        expected.insert(expected.end(), {"J0", "J2"});
        EXPECT_EQ(updatesIn(j), expected);
        spawner->made[1]->setEnabled(true);
        spawner->toMake = 2;
        w.frame();
        w.frame();
        j.clear();
        w.frame();
        expected.insert(expected.end() - 1, "J1");
        expected.push_back("J3"); // J4 switched off as it woke
        EXPECT_EQ(updatesIn(j), expected);
    }
}

// A scene switched in at once from inside an Update: the objects made earlier in the same walk go with
// the scene they were made in before the walk is over, and the next scene's take their places.
TEST(Lifecycle, ObjectsMadeAndDestroyedInOneWalkLeaveNoTraceInTheLists) {
    registerTestClasses();
    Journal j;
    rl::World w;
    w.registerScene({"Next", 1, [&j](rl::World& world, rl::Scene&, std::string&) {
                         for (int i = 0; i < 3; ++i) {
                             probe(world.createObject("N" + std::to_string(i)), j)->logUpdates = true;
                         }
                         return true;
                     }});
    auto* keeper = w.createObject("Keeper");
    w.dontDestroyOnLoad(keeper);
    auto* spawner = keeper->AddComponent<Spawner>();
    spawner->journal = &j;
    for (int i = 0; i < 4; ++i) {
        probe(w.createObject("P" + std::to_string(i)), j)->logUpdates = true;
    }
    w.frame();
    spawner->toMake = 3;
    spawner->switchSceneNow = true;
    w.frame();
    w.frame();
    j.clear();
    w.frame();
    EXPECT_EQ(updatesIn(j), (std::vector<std::string>{"N0", "N1", "N2"}));
    EXPECT_EQ(w.liveComponentCount(), 4u);
}

// Destroyed objects and components leave the world in the order the objects were made, whatever the
// order they were destroyed in, as many at a time as the world holds, with some components destroyed
// on their own; the rest stay, and so do the lists of each class's live components.
class Farewell : public rl::Component {
public:
    std::vector<std::string>* gone = nullptr;
    std::string name;
    ~Farewell() override {
        if (gone) {
            gone->push_back(name);
        }
    }
};

TEST(Objects, DestroyedObjectsAndComponentsGoInTheOrderTheObjectsWereMade) {
    std::vector<std::string> gone; // outlives the world
    rl::World w;
    std::vector<rl::GameObject*> objects;
    std::vector<Farewell*> extras;
    for (int i = 0; i < 40; ++i) {
        objects.push_back(w.createObject("O" + std::to_string(i)));
        auto* f = objects.back()->AddComponent<Farewell>();
        f->gone = &gone;
        f->name = "O" + std::to_string(i);
        extras.push_back(objects.back()->AddComponent<Farewell>());
        extras.back()->gone = &gone;
        extras.back()->name = "O" + std::to_string(i) + "+";
    }
    w.frame();
    // Frame 1: a few, in reverse order, and a lone component of an object that stays.
    w.destroy(objects[30]);
    w.destroy(objects[3]);
    w.destroy(extras[20]);
    w.destroy(extras[10]);
    w.destroy(objects[10]); // its lone component goes with it
    w.frame();
    EXPECT_EQ(gone, (std::vector<std::string>{"O20+", "O3", "O3+", "O10", "O10+", "O30", "O30+"}));
    // Frame 2: most of the rest, so that the world closes its list of objects.
    gone.clear();
    std::vector<std::string> expected;
    for (int i = 39; i >= 0; --i) {
        if (i % 4 != 1 && i != 3 && i != 10 && i != 30) {
            w.destroy(objects[static_cast<std::size_t>(i)]);
        }
    }
    for (int i = 0; i < 40; ++i) {
        if (i % 4 != 1 && i != 3 && i != 10 && i != 30) {
            expected.push_back("O" + std::to_string(i));
            if (i != 20) {
                expected.push_back("O" + std::to_string(i) + "+");
            }
        }
    }
    w.frame();
    EXPECT_EQ(gone, expected);
    EXPECT_EQ(w.liveComponentCount(), 20u);
    EXPECT_EQ(w.componentsOfClass(typeid(Farewell)).size(), 20u);
    // Frame 3: more made after the list was closed, and some of the old ones lose a component.
    gone.clear();
    auto* late = w.createObject("Late");
    late->AddComponent<Farewell>()->gone = &gone;
    w.destroy(extras[37]);
    w.destroy(extras[5]);
    w.destroy(late);
    w.frame();
    EXPECT_EQ(gone, (std::vector<std::string>{"O5+", "O37+", ""}));
    EXPECT_EQ(w.liveComponentCount(), 18u);
    std::vector<std::string> roots;
    for (rl::GameObject* r : w.allRoots()) {
        roots.push_back(r->name());
    }
    EXPECT_EQ(roots,
              (std::vector<std::string>{"O1", "O5", "O9", "O13", "O17", "O21", "O25", "O29", "O33", "O37"}));
}

// Roots destroyed together leave their scene's list together: the rest keep their order, and what the
// calls made while they go see of the roots is as if each had left on its own.
class RootCounter : public rl::Component {
public:
    std::vector<std::size_t>* seen = nullptr;
    void OnDestroy() override { seen->push_back(world().allRoots().size()); }
};

TEST(Objects, RootsDestroyedTogetherLeaveTogetherAndTheRestKeepTheirOrder) {
    std::vector<std::size_t> seen; // outlives the world, whose end destroys the rest
    rl::World w;
    std::vector<rl::GameObject*> roots;
    for (int i = 0; i < 6; ++i) {
        roots.push_back(w.createObject("R" + std::to_string(i)));
        roots.back()->AddComponent<RootCounter>()->seen = &seen;
    }
    w.destroy(roots[1]);
    w.destroy(roots[4]);
    w.frame();
    // A root is listed during its own OnDestroy and gone from the list for the next one's.
    EXPECT_EQ(seen, (std::vector<std::size_t>{6, 5}));
    std::vector<std::string> names;
    for (rl::GameObject* r : w.allRoots()) {
        names.push_back(r->name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"R0", "R2", "R3", "R5"}));
    EXPECT_EQ(w.find("R4"), nullptr);
}

// A component that changes the tree from inside its own calls.
class Rewirer : public rl::Component {
public:
    rl::GameObject* target = nullptr;
    bool deactivateSelf = false;
    void OnEnable() override {
        if (target) {
            target->SetActive(false); // hiding a sub-panel when shown: common and allowed
        }
        if (deactivateSelf) {
            gameObject()->SetActive(false); // refused: this object is being switched on right now
        }
    }
};

TEST(Lifecycle, ChangingTheTreeFromInsideActivationIsSafe) {
    registerTestClasses();
    Journal j;
    rl::World w;
    auto* panel = w.createObject("Panel");
    panel->SetActive(false);
    auto* sub = w.createObject("Sub", panel);
    probe(sub, j);
    auto* r = panel->AddComponent<Rewirer>();
    r->target = sub;
    r->deactivateSelf = true;
    auto cap = std::make_shared<rl::CaptureSink>();
    rl::logger().addSink(cap);
    panel->SetActive(true);
    rl::logger().removeSink(cap);
    EXPECT_TRUE(panel->activeInHierarchy());
    EXPECT_FALSE(sub->activeInHierarchy());
    EXPECT_TRUE(j.lines.empty()) << "the sub-panel was hidden before it woke";
    EXPECT_TRUE(cap->contains("GameObject 'Panel' is already being activated or deactivated"));
}

class Thrower : public rl::Component {
public:
    rl::Ref<rl::GameObject> missing;
    int after = 0;
    void Update() override {
        missing->SetActive(true); // never set: throws
        ++after;
    }
};

TEST(Lifecycle, AMissingReferenceCostsOneCallNotTheGame) {
    registerTestClasses();
    Journal j;
    rl::World w;
    auto* t = w.createObject("T")->AddComponent<Thrower>();
    auto* p = probe(w.createObject("P"), j);
    auto cap = std::make_shared<rl::CaptureSink>();
    rl::logger().addSink(cap);
    w.runFrames(3);
    rl::logger().removeSink(cap);
    EXPECT_EQ(t->after, 0);
    EXPECT_EQ(p->updates, 3) << "components after the failing one still run";
    ASSERT_EQ(cap->size(), 3u);
    EXPECT_NE(cap->entries()[0].text.find("Update"), std::string::npos);
}

TEST(Objects, FindByTagPathAndNameSeeActiveObjectsOnly) {
    rl::World w;
    auto* root = w.createObject("Canvas");
    auto* panel = w.createObject("Panel", root);
    auto* button = w.createObject("Button", panel);
    button->setTag("Player");
    auto* other = w.createObject("Other");
    other->setTag("Player");
    EXPECT_EQ(root->find("Panel/Button"), button);
    EXPECT_EQ(root->find("Panel/Nope"), nullptr);
    EXPECT_EQ(w.find("Canvas/Panel/Button"), button);
    EXPECT_EQ(w.findGameObjectsWithTag("Player").size(), 2u);
    panel->SetActive(false);
    EXPECT_EQ(w.findGameObjectsWithTag("Player"), std::vector<rl::GameObject*>{other});
    EXPECT_EQ(w.find("Button"), nullptr);
    EXPECT_EQ(root->find("Panel/Button"), button) << "child lookup sees inactive children";
    EXPECT_EQ(button->path(), "Canvas/Panel/Button");
    EXPECT_NE(button->instanceId(), other->instanceId());
}

TEST(Objects, TransformComposesThroughParents) {
    rl::World w;
    auto* parent = w.createObject("Parent");
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setEulerAngles({0, 90, 0});
    auto* child = w.createObject("Child", parent);
    child->transform().setLocalPosition({0, 0, 1});
    const rl::Vec3 p = child->transform().position();
    EXPECT_NEAR(p.x, 11, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    child->setParent(nullptr);
    EXPECT_NEAR(child->transform().position().x, 11, 1e-5) << "keeps its place in the world";
    EXPECT_NEAR(child->transform().eulerAngles().y, 90, 1e-3);
}

// Where the chain's last object stands, worked out in a fresh world from the same local places: a
// world place kept from before a change would differ from it.
rl::Transform::Place freshPlaceOf(const rl::GameObject& leaf) {
    std::vector<const rl::GameObject*> chain;
    for (const rl::GameObject* o = &leaf; o; o = o->parent()) {
        chain.push_back(o);
    }
    rl::World fresh;
    rl::GameObject* at = nullptr;
    for (auto o = chain.rbegin(); o != chain.rend(); ++o) {
        at = fresh.createObject((*o)->name(), at);
        at->transform().setLocalPosition((*o)->transform().localPosition());
        at->transform().setLocalRotation((*o)->transform().localRotation());
        at->transform().setLocalScale((*o)->transform().localScale());
    }
    const rl::Transform& t = at->transform();
    return {t.position(), t.rotation(), t.lossyScale()};
}

TEST(Objects, AKeptWorldPlaceFollowsEveryChangeAbove) {
    struct Case {
        const char* what;
        std::function<void(rl::World&)> change;
    };
    const std::vector<Case> cases = {
        {"root moved",
         [](rl::World& w) {
             w.find("Root")->transform().setPosition({3, 1, -2});
         }},
        {"middle turned",
         [](rl::World& w) {
             w.find("Root/Mid")->transform().setEulerAngles({0, 30, 10});
         }},
        {"middle scaled",
         [](rl::World& w) {
             w.find("Root/Mid")->transform().setLocalScale({2, 1, 0.5f});
         }},
        {"middle moved under another root keeping its place",
         [](rl::World& w) { w.find("Root/Mid")->setParent(w.find("Other")); }},
        {"middle moved under another root as it stood",
         [](rl::World& w) { w.find("Root/Mid")->setParent(w.find("Other"), false); }},
        {"leaf turned by look-at",
         [](rl::World& w) {
             w.find("Root/Mid/Leaf")->transform().lookAt({5, 0, 5});
         }},
        {"root translated",
         [](rl::World& w) {
             w.find("Root")->transform().translate({0, 0, 4});
         }},
    };
    for (const Case& c : cases) {
        rl::World w;
        auto* root = w.createObject("Root");
        root->transform().setPosition({1, 0, 0});
        root->transform().setEulerAngles({0, 90, 0});
        auto* mid = w.createObject("Mid", root);
        mid->transform().setLocalPosition({0, 2, 1});
        auto* leaf = w.createObject("Leaf", mid);
        leaf->transform().setLocalPosition({0.5f, 0, 3});
        auto* other = w.createObject("Other");
        other->transform().setPosition({-7, 0, 2});
        other->transform().setEulerAngles({0, -45, 0});
        other->transform().setLocalScale({1, 3, 1});
        (void)leaf->transform().position(); // kept from here on
        c.change(w);
        const rl::Transform::Place want = freshPlaceOf(*leaf);
        const rl::Transform& t = leaf->transform();
        EXPECT_EQ(t.position().x, want.position.x) << c.what;
        EXPECT_EQ(t.position().y, want.position.y) << c.what;
        EXPECT_EQ(t.position().z, want.position.z) << c.what;
        EXPECT_EQ(t.rotation().y, want.rotation.y) << c.what;
        EXPECT_EQ(t.rotation().w, want.rotation.w) << c.what;
        EXPECT_EQ(t.lossyScale().y, want.scale.y) << c.what;
        const rl::Vec3 back = t.inverseTransformPoint(t.transformPoint({1, 2, 3}));
        EXPECT_NEAR(back.z, 3, 1e-4) << c.what;
    }
}

class Holder : public rl::Component {
public:
    rl::Ref<rl::GameObject> part;
    rl::Ref<rl::GameObject> outside;
    static void describe(rl::ClassBuilder<Holder>& c) {
        c.field("part", &Holder::part).field("outside", &Holder::outside);
    }
};

TEST(Objects, CopiesOfATemplateReferToTheirOwnParts) {
    registerTestClasses();
    rl::registerClass<Holder>("Holder");
    Journal j;
    rl::World w;
    auto* elsewhere = w.createObject("Elsewhere");
    auto* tpl = w.createObject("Passenger");
    tpl->SetActive(false);
    auto* wheel = w.createObject("Wheel", tpl);
    auto* h = tpl->AddComponent<Holder>();
    h->part = wheel;
    h->outside = elsewhere;
    probe(wheel, j);
    auto* copy = w.instantiate(*tpl);
    EXPECT_EQ(copy->name(), "Passenger(Clone)");
    EXPECT_FALSE(copy->activeSelf());
    auto* ch = copy->GetComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->part.get(), copy->find("Wheel"));
    EXPECT_EQ(ch->outside.get(), elsewhere);
    copy->SetActive(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"Wheel:Awake", "Wheel:OnEnable"}));
}

class SpecialHolder : public Holder {};

std::vector<const rl::Component*> sortedList(const rl::World& w, const std::type_info& type) {
    const auto& list = w.componentsOfClass(type);
    std::vector<const rl::Component*> out(list.begin(), list.end());
    std::sort(out.begin(), out.end());
    return out;
}

template <class... T> std::vector<const rl::Component*> sortedOf(T*... c) {
    std::vector<const rl::Component*> out = {c...};
    std::sort(out.begin(), out.end());
    return out;
}

// The world's lists of each class's live components: what is put on, copied, switched off, destroyed
// alone or with its object, in any order (the last of a list moves into a gap, so its own place must
// follow).
TEST(Objects, ClassListsHoldEveryLiveComponentOfExactlyThatClass) {
    rl::registerClass<Holder>("Holder");
    rl::World w;
    auto* a = w.createObject("A");
    auto* b = w.createObject("B");
    auto* off = w.createObject("Off");
    off->SetActive(false);
    Holder* ha = a->AddComponent<Holder>();
    Holder* hb = b->AddComponent<Holder>();
    Holder* hb2 = b->AddComponent<Holder>();
    Holder* hoff = off->AddComponent<Holder>();
    SpecialHolder* special = a->AddComponent<SpecialHolder>();
    EXPECT_EQ(sortedList(w, typeid(Holder)), sortedOf(ha, hb, hb2, hoff)) << "on or off, not derived ones";
    EXPECT_EQ(sortedList(w, typeid(SpecialHolder)), sortedOf(special));
    EXPECT_TRUE(w.componentsOfClass(typeid(int)).empty());

    auto* copy = w.instantiate(*b);
    const auto hc = copy->GetComponents<Holder>();
    ASSERT_EQ(hc.size(), 2u);
    EXPECT_EQ(sortedList(w, typeid(Holder)), sortedOf(ha, hb, hb2, hoff, hc[0], hc[1]));

    w.destroy(ha); // the first of the list: the last moves into its place
    w.frame();
    EXPECT_EQ(sortedList(w, typeid(Holder)), sortedOf(hb, hb2, hoff, hc[0], hc[1]));
    w.destroy(hc[1]); // now somewhere in the middle
    w.destroy(hoff);
    w.frame();
    EXPECT_EQ(sortedList(w, typeid(Holder)), sortedOf(hb, hb2, hc[0]));
    w.destroy(b); // both of its own together, after one of them was moved
    w.frame();
    EXPECT_EQ(sortedList(w, typeid(Holder)), sortedOf(hc[0]));
    w.destroy(copy);
    w.destroy(a);
    w.frame();
    EXPECT_TRUE(w.componentsOfClass(typeid(Holder)).empty());
    EXPECT_TRUE(w.componentsOfClass(typeid(SpecialHolder)).empty());
}

TEST(Objects, RefReadsEmptyOnceItsTargetIsDestroyed) {
    rl::World w;
    auto* o = w.createObject("Gone");
    rl::Ref<rl::GameObject> ref(o);
    EXPECT_TRUE(ref);
    w.destroy(o);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    w.frame();
    EXPECT_FALSE(ref);
    EXPECT_THROW(ref->name(), rl::MissingReference);
}

} // namespace
